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
    // Escapes in plain ASCII: every font has their glyphs, and they read as the terminal
    // output of brontelix-cli does.
    QString shown = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            shown += QString("\\x%1").arg(int{c}, 2, 16, QChar('0'));
        } else if (NeedsMark(c)) {
            shown += QString("\\u%1").arg(int{c}, 4, 16, QChar('0'));
        } else {
            shown += QChar(c);
        }
    }
    return shown;
}
