#include "ShownText.h"

namespace {
bool NeedsMark(char16_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}
} // namespace

QString ShownText(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && !NeedsMark(text[i].unicode())) {
        ++i;
    }
    if (i == text.size()) {
        return text;
    }
    QString shown = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x20) {
            shown += QChar(char16_t(0x2400 + c));
        } else if (c == 0x7F) {
            shown += QChar(char16_t(0x2421));
        } else if (NeedsMark(c)) {
            shown += QString("\\u%1").arg(int{c}, 4, 16, QChar('0'));
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}
