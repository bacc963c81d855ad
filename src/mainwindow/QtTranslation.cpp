#include "QtTranslation.h"

#include "LanguageTable.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <cstring>

namespace {

// The standard buttons' texts from the language table, by Qt's context and English source.
class StandardButtonTexts : public QTranslator {
public:
    StandardButtonTexts(int lang, QObject* parent) : QTranslator(parent), m_lang(lang) {}

    [[nodiscard]] int language() const { return m_lang; }
    [[nodiscard]] bool isEmpty() const override { return false; }

    [[nodiscard]] QString translate(const char* context, const char* source, const char*,
                                    int) const override {
        static constexpr struct {
            const char* context;
            const char* source;
            int row;
        } kTexts[] = {
            {"QPlatformTheme", "OK", RowButtonOk},
            {"QPlatformTheme", "Cancel", RowButtonCancel},
            {"QPlatformTheme", "&Yes", RowButtonYes},
            {"QPlatformTheme", "&No", RowButtonNo},
            {"QPlatformTheme", "Save", RowButtonSave},
            {"QPlatformTheme", "Open", RowButtonOpen},
            {"QFileDialog", "&Save", RowButtonSave},
            {"QFileDialog", "&Open", RowButtonOpen},
        };
        if (context == nullptr || source == nullptr) {
            return {};
        }
        for (const auto& text : kTexts) {
            if (std::strcmp(context, text.context) == 0 && std::strcmp(source, text.source) == 0) {
                return QString::fromUtf8(LanguageText(text.row, m_lang));
            }
        }
        return {};
    }

private:
    int m_lang;
};

// What UseQtTranslation installed last; the application owns both.
QPointer<QTranslator> g_qtTexts;
QPointer<StandardButtonTexts> g_buttonTexts;

} // namespace

void UseQtTranslation(int lang) {
    if (g_buttonTexts && g_buttonTexts->language() == lang) {
        return; // installing again would only make every widget translate itself again
    }
    if (g_buttonTexts) {
        QCoreApplication::removeTranslator(g_buttonTexts);
        delete g_buttonTexts.data();
    }
    if (g_qtTexts) {
        QCoreApplication::removeTranslator(g_qtTexts);
        delete g_qtTexts.data();
    }
    if (lang <= LangEnglish || lang >= LanguageCount) {
        return;
    }
    // The table's rows first, so that Qt's translation, installed after them and so asked
    // first, has the say wherever it has a text.
    auto* buttons = new StandardButtonTexts(lang, QCoreApplication::instance());
    QCoreApplication::installTranslator(buttons);
    g_buttonTexts = buttons;
    auto* qt = new QTranslator(QCoreApplication::instance());
    const std::string_view code = LanguageCode(lang);
    if (qt->load(QString("qtbase_") + QString::fromLatin1(code.data(), qsizetype(code.size())),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        g_qtTexts = qt;
    } else {
        delete qt;
    }
}
