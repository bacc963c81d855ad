// The main window, offscreen: the left panel's texts whole in every language and regional
// format, the attribute labels' colours, what the window says when the desktop cannot open
// something, the context menu of a row, and the folders a search could not read.

#include "DarkPalette.h"
#include "FakeDesktop.h"
#include "LanguageTable.h"
#include "QtLocale.h"
#include "QuietServices.h"
#include "ReadableColours.h"
#include "ShellActions.h"
#include "TextFormat.h"
#include "UnitAbout.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"
#include "WrapCheckBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using Item = WindowDriver::Item;
using Text = WindowDriver::Text;

// Sets the modification and access times of `path` to local times.
void Touch(const QString& path, const QDateTime& modified, const QDateTime& accessed) {
    const timespec times[2] = {{static_cast<time_t>(accessed.toSecsSinceEpoch()), 0},
                               {static_cast<time_t>(modified.toSecsSinceEpoch()), 0}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// The user's regional settings of `name` with its long date format: the widest dates the
// details panel may have to show.
Locale LongDates(const char* name) {
    const QLocale q(QString::fromLatin1(name));
    Locale l = LocaleFromQt(q);
    l.shortDateFormat = q.dateFormat(QLocale::LongFormat).toStdString();
    return l;
}

// Switches the read and search overrides of file permissions of this thread, and of the
// threads it starts from now on, on or off. Root reads every folder otherwise.
bool PermissionOverride(bool on) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    const unsigned bits = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective =
        on ? data[0].effective | (bits & data[0].permitted) : data[0].effective & ~bits;
    return syscall(SYS_capset, &header, data) == 0;
}

void SettleLayouts() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

bool HasColour(const QImage& image, const std::function<bool(const QColor&)>& test) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (test(image.pixelColor(x, y))) {
                return true;
            }
        }
    }
    return false;
}

bool Greenish(const QColor& c) {
    return c.green() > c.red() + 40 && c.green() > c.blue() + 40;
}

// Where a text widget draws its text, in its own coordinates, as its font lays the text out.
// A text cut by its widget reaches outside the widget's rectangle.
QRect TextRect(const QWidget* w, bool mayBeBold) {
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        QFont font = label->font();
        font.setBold(font.bold() || mayBeBold);
        const int wrap = label->wordWrap() ? Qt::TextWordWrap : 0;
        return QFontMetrics(font).boundingRect(label->contentsRect(),
                                               int(label->alignment()) | wrap, label->text());
    }
    if (const auto* box = qobject_cast<const QCheckBox*>(w)) {
        const int left = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                         box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                         2;
        const QRect area(left, 1, box->width() - left, box->height() - 1);
        return box->fontMetrics().boundingRect(
            area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
            box->text());
    }
    if (const auto* button = qobject_cast<const QPushButton*>(w)) {
        const int textWidth = QFontMetrics(button->font()).horizontalAdvance(button->text());
        const int needed = textWidth + button->iconSize().width() + 12;
        return {(button->width() - needed) / 2, 0, needed, button->height()};
    }
    return w->rect(); // a combo box: its items must fit its width, checked separately
}

} // namespace

class PanelAndActionsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    FakeDesktop m_desktop;
    std::atomic<int> m_allow{INT_MAX};

    TMainForm::Services services() {
        TMainForm::Services s = m_desktop.services();
        s.adjustScan = FilesBeyondWait(m_allow);
        return s;
    }

    // Whether the desktop opens what it is asked to show or open.
    void desktopOpens(bool opens) {
        m_desktop.revealWorks = opens;
        m_desktop.openWorks = opens;
    }

    // Opens the About box from the window's menu and presses its Website button; false when
    // no About box came up.
    static bool pressAboutWebsite(TMainForm& w) {
        WindowDriver d(w);
        bool pressed = false;
        // Runs inside the About box's own event loop, once the box is up.
        QTimer::singleShot(0, &w, [&pressed] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* about = dynamic_cast<TAboutForm*>(modal)) {
                about->ButtonWebsite->click();
                pressed = true;
            }
            if (modal != nullptr) {
                modal->close(); // whatever came up, so that the test goes on
            }
        });
        d.choose(Item::About);
        return pressed;
    }

    // A read-only hidden file, a plain one, and one whose name is not UTF-8.
    QString fixture(const QString& name) {
        const QString root = m_dir.path() + "/" + name;
        QDir().mkpath(root);
        Sized(root + "/.hidden.iso", 2 * MiB);
        chmod(QFile::encodeName(root + "/.hidden.iso").constData(), 0444);
        Sized(root + "/plain.bin", 3 * MiB);
        std::ofstream(QFile::encodeName(root).toStdString() + "/caf\xe9.bin").close();
        std::filesystem::resize_file(QFile::encodeName(root).toStdString() + "/caf\xe9.bin",
                                     4 * MiB);
        return root;
    }

    // Every text of the left panel is whole, none touches another, nothing leaves the panel.
    void checkPanel(TMainForm& w, const QString& where) {
        WindowDriver d(w);
        QWidget* panel = d.panel();
        QList<QWidget*> texts;
        for (QWidget* child : panel->findChildren<QWidget*>()) {
            const bool text = qobject_cast<QLabel*>(child) != nullptr ||
                              qobject_cast<QCheckBox*>(child) != nullptr ||
                              qobject_cast<QPushButton*>(child) != nullptr ||
                              (qobject_cast<QComboBox*>(child) != nullptr &&
                               !qobject_cast<QComboBox*>(child)->isEditable());
            if (!text || !child->isVisibleTo(panel) || !child->window()->isVisible() ||
                !child->isVisible()) {
                continue;
            }
            const auto* label = qobject_cast<QLabel*>(child);
            if (label != nullptr && label->text().isEmpty()) {
                continue;
            }
            texts << child;
        }
        QVERIFY2(texts.size() >= 10, qPrintable(where));
        const QList<QLabel*> attributes{d.label(Text::ReadOnly), d.label(Text::Hidden),
                                        d.label(Text::Archival), d.label(Text::System)};
        std::vector<QRect> inPanel;
        for (QWidget* t : texts) {
            const QString what = where + ": \"" + t->property("text").toString() + "\" (" +
                                 t->metaObject()->className() + ")";
            const QRect own = TextRect(t, attributes.contains(qobject_cast<QLabel*>(t)));
            QVERIFY2(t->rect().contains(own), qPrintable(what + " is cut"));
            if (auto* combo = qobject_cast<QComboBox*>(t)) {
                QVERIFY2(combo->width() >= combo->sizeHint().width(),
                         qPrintable(what + " cuts its items"));
            }
            const QRect placed(t->mapTo(panel, own.topLeft()), own.size());
            QVERIFY2(panel->rect().contains(placed), qPrintable(what + " leaves the panel"));
            QVERIFY2(t->parentWidget()->rect().contains(
                         QRect(t->mapToParent(own.topLeft()), own.size())),
                     qPrintable(what + " leaves its group"));
            inPanel.push_back(placed);
        }
        constexpr int kGap = 4; // texts side by side keep at least this much apart
        for (std::size_t i = 0; i < inPanel.size(); ++i) {
            for (std::size_t j = i + 1; j < inPanel.size(); ++j) {
                const QString what = where + ": \"" + texts[int(i)]->property("text").toString() +
                                     "\" and \"" + texts[int(j)]->property("text").toString() +
                                     "\" touch";
                QVERIFY2(!inPanel[i].adjusted(-kGap, 0, kGap, 0).intersects(inPanel[j]),
                         qPrintable(what));
            }
        }
        QTabBar* bar = d.pages()->tabBar();
        QVERIFY2(bar->sizeHint().width() <= bar->width(),
                 qPrintable(where + ": page names squeezed"));
        for (QWidget* block :
             std::initializer_list<QWidget*>{d.quickSettingsGroup(), d.detailsGroup()}) {
            QVERIFY2(!block->geometry().intersects(d.startStopButton()->geometry()),
                     qPrintable(where + ": overlaps the button"));
        }
        QVERIFY2(!d.quickSettingsGroup()->geometry().intersects(d.detailsGroup()->geometry()),
                 qPrintable(where));
        QVERIFY2(panel->rect().contains(d.startStopButton()->geometry()),
                 qPrintable(where + ": button cut"));
    }

private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_dir.isValid());
    }
    void cleanupTestCase() {
        // QTemporaryDir cannot remove names that are not UTF-8.
        std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString());
    }
    void init() {
        m_desktop.clear();
        desktopOpens(true);
        m_desktop.propertiesWork = true;
        m_allow = INT_MAX;
    }

    void panelTextsAreWholeInEveryLanguageAndDateFormat() {
        const QString root = m_dir.path() + "/dates";
        QDir().mkpath(root);
        // Long names of days and months in every language: a Thursday in September and a
        // Monday in October, late in the evening.
        Sized(root + "/.dated.bin", 5 * MiB);
        chmod(QFile::encodeName(root + "/.dated.bin").constData(), 0444);
        Touch(root + "/.dated.bin", QDateTime(QDate(2026, 9, 24), QTime(23, 59, 59)),
              QDateTime(QDate(2026, 10, 26), QTime(22, 58, 57)));
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(w.minimumSize()); // the least room the window ever gets
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        const char* const ownLocale[] = {"en_US", "ru_RU", "de_DE", "uk_UA", "be_BY", "pl_PL"};
        const QString shots = qEnvironmentVariable("BRONTELIX_SCREENSHOTS");
        for (int lang :
             {LangEnglish, LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish}) {
            for (const char* locale : {ownLocale[lang], "de_DE", "pl_PL"}) {
                d.setLocale(LongDates(locale));
                d.chooseLanguage(lang);
                d.clickRow(0);
                QVERIFY(
                    d.label(Text::ReadOnly)->font().bold()); // the widest form of the attributes
                QVERIFY(d.text(Text::DateOfModified).contains("2026"));
                for (int page = 0; page < 2; ++page) {
                    d.pages()->setCurrentIndex(page);
                    SettleLayouts();
                    const QString where = Row(RowPageBasic + page, lang) + ", " + locale;
                    w.resize(w.width(), w.minimumHeight()); // as low as the window may be
                    SettleLayouts();
                    QVERIFY(w.minimumHeight() >= TMainForm::MinimumHeight);
                    if (!shots.isEmpty()) {
                        w.grab().save(QString("%1/panel-%2-%3-%4.png")
                                          .arg(shots)
                                          .arg(lang)
                                          .arg(locale)
                                          .arg(page));
                    }
                    checkPanel(w, where);
                    if (QTest::currentTestFailed()) {
                        return;
                    }
                }
            }
        }
        // A file gone since the search says so in the panel, also in the longest wording.
        QVERIFY(QFile::remove(root + "/.dated.bin"));
        for (int lang :
             {LangEnglish, LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish}) {
            d.chooseLanguage(lang);
            SettleLayouts();
            QCOMPARE(d.text(Text::Attributes), Row(RowFileGone, lang));
            checkPanel(w, "gone, " + Row(RowPageBasic, lang));
        }
    }

    // At the window's least width, with a long count and total and folders that could not be
    // read, the count and the total are whole in every language; the unreadable count gives
    // way but keeps its number, as does the folder being read.
    void statusBarTextsAreWholeAtTheLeastWidth() {
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(w.minimumSize());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        std::vector<UnreadableFolder> unreadable;
        for (int i = 0; i < 23; ++i) {
            unreadable.push_back({"/srv/locked" + std::to_string(i), EACCES});
        }
        d.setFound(1234567, 21990232555520 /* 20 TiB */, std::move(unreadable));
        for (int lang :
             {LangEnglish, LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish}) {
            d.chooseLanguage(lang);
            SettleLayouts();
            const QString where = Row(RowPageBasic, lang);
            for (QLabel* whole : {d.statusPanel(0), d.statusPanel(1), d.statusPanel(2)}) {
                const QRect inBar(whole->mapTo(w.statusBar(), QPoint(0, 0)), whole->size());
                QVERIFY2(whole->width() >= whole->sizeHint().width(),
                         qPrintable(where + ": " + whole->text()));
                QVERIFY2(w.statusBar()->rect().contains(inBar),
                         qPrintable(where + ": " + whole->text()));
            }
            QVERIFY(d.unreadableCount()->isVisible());
            QVERIFY2(d.unreadableCount()->shownText().endsWith(" 23"),
                     qPrintable(where + ": " + d.unreadableCount()->shownText()));
            const QRect unreadable(d.unreadableCount()->mapTo(w.statusBar(), QPoint(0, 0)),
                                   d.unreadableCount()->size());
            QVERIFY2(w.statusBar()->rect().contains(unreadable), qPrintable(where));
        }
    }

    // Tabs, buttons and flat buttons are three looks: the button looks draw the pages as push
    // buttons (the current one pressed), the flat one frames only the current page.
    void pageLooksDiffer() {
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTabBar* bar = d.pages()->tabBar();
        QList<QImage> looks;
        for (int look = 0; look < 3; ++look) {
            d.setPageLook(look);
            SettleLayouts();
            looks << bar->grab().toImage();
        }
        QVERIFY(looks[0] != looks[1]);
        QVERIFY(looks[1] != looks[2]);
        QVERIFY(looks[0] != looks[2]);
        // Flat: the page that is not shown has no frame, only the bar's own background.
        d.setPageLook(2);
        SettleLayouts();
        const QImage flat = bar->grab().toImage();
        const QRect other = bar->tabRect(1 - bar->currentIndex()).adjusted(3, 3, -3, -3);
        const QColor ground = flat.pixelColor(other.topLeft());
        for (int x = other.left(); x <= other.right(); x += 3) {
            QCOMPARE(flat.pixelColor(x, other.top()), ground);
        }
    }

    // At the window's least width, both pages show their picture and their whole name in
    // every language, whatever the look of the pages.
    void pageNamesKeepTheirPicturesInEveryLanguage() {
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(w.minimumSize());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.width(), 800);
        QTabBar* bar = d.pages()->tabBar();
        for (int look = 0; look < 3; ++look) {
            d.setPageLook(look);
            for (int lang : {LangEnglish, LangRussian, LangGerman, LangUkrainian, LangBelarusian,
                             LangPolish}) {
                d.chooseLanguage(lang);
                SettleLayouts();
                QVERIFY(bar->sizeHint().width() <= bar->width());
                for (int page = 0; page < 2; ++page) {
                    const QString what = QString("look %1, %2").arg(look).arg(bar->tabText(page));
                    QVERIFY2(!bar->tabIcon(page).isNull(), qPrintable(what + ": no picture"));
                    // Where the style draws the name, as the tab bar itself asks it.
                    QStyleOptionTab option;
                    option.initFrom(bar);
                    option.rect = bar->tabRect(page);
                    option.text = bar->tabText(page);
                    option.icon = bar->tabIcon(page);
                    option.iconSize = bar->iconSize();
                    option.shape = bar->shape();
                    const QRect text =
                        bar->style()->subElementRect(QStyle::SE_TabBarTabText, &option, bar);
                    const int needed =
                        bar->fontMetrics().horizontalAdvance(QString(option.text).remove('&'));
                    QVERIFY2(text.width() >= needed, qPrintable(what + ": name cut"));
                    QVERIFY2(bar->rect().contains(option.rect), qPrintable(what + ": tab cut"));
                }
            }
        }
    }

    void attributeLabelsAreGreyWhenUnsetOrLocked() {
        const QString root = fixture("colours");
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        d.moveToRow(d.rowOf(".hidden.iso"));
        const QColor disabled =
            d.label(Text::Archival)->palette().color(QPalette::Disabled, QPalette::WindowText);
        QVERIFY(!Greenish(disabled));
        QVERIFY(
            HasColour(d.label(Text::ReadOnly)->grab().toImage(), Greenish)); // set: green and bold
        QVERIFY(d.label(Text::ReadOnly)->font().bold());
        for (QLabel* unset : {d.label(Text::Archival), d.label(Text::System)}) {
            const QImage image = unset->grab().toImage();
            QVERIFY(!unset->isEnabled() && !unset->font().bold());
            QVERIFY2(!HasColour(image, Greenish),
                     qPrintable(unset->text() + " is green though unset"));
            QVERIFY(HasColour(image, [&](const QColor& c) { return c == disabled; }));
        }

        // During a search the group is locked: the set labels keep their state but not their
        // colour.
        m_allow = 0;
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        d.pressStartStop();
        QVERIFY(!d.detailsGroup()->isEnabled());
        for (QLabel* set : {d.label(Text::ReadOnly), d.label(Text::Hidden)}) {
            QVERIFY(set->font().bold());
            QVERIFY2(!HasColour(set->grab().toImage(), Greenish),
                     qPrintable(set->text() + " stays green while locked"));
        }
        m_allow = INT_MAX;
        QVERIFY(finished.wait(20000));
        d.moveToRow(d.rowOf(".hidden.iso"));
        QVERIFY(HasColour(d.label(Text::Hidden)->grab().toImage(), Greenish));
    }

    // Set attributes stay green and readable when the desktop's colours change, dark or light.
    void attributeLabelsAreReadableOnDarkAndLightPalettes() {
        const QString root = fixture("themes");
        const QPalette original = QApplication::palette();
        const QPalette light = QApplication::style()->standardPalette();
        QApplication::setPalette(light);
        TMainForm w({}, services());
        WindowDriver d(w);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        d.moveToRow(d.rowOf(".hidden.iso"));
        const std::pair<const char*, QPalette> palettes[] = {
            {"light", light}, {"dark", DarkPalette()}, {"light again", light}};
        for (const auto& [name, palette] : palettes) {
            QApplication::setPalette(palette);
            QCoreApplication::processEvents();
            for (QLabel* set : {d.label(Text::ReadOnly), d.label(Text::Hidden)}) {
                QVERIFY(set->isEnabled());
                const QColor ink = set->palette().color(QPalette::WindowText);
                const QColor ground = set->palette().color(QPalette::Window);
                QCOMPARE(ground, palette.color(QPalette::Window));
                const QString what =
                    QString("%1: %2 %3 on %4").arg(name, set->text(), ink.name(), ground.name());
                QVERIFY2(Greenish(ink), qPrintable(what));
                QVERIFY2(ContrastRatio(ink, ground) >= TextContrast, qPrintable(what));
            }
        }
        QApplication::setPalette(original);
    }

    void whatTheDesktopCannotOpenIsNamed() {
        const QString root = fixture("desktop");
        Sized(root + "/data.xyz", 2 * MiB);
        TMainForm w({}, services());
        WindowDriver d(w);
        d.setSearchEngine("https://search.example");
        QVERIFY(SearchTo(w, root, "1"));
        const int file = d.rowOf("data.xyz");
        const QString path = root + "/data.xyz";
        const QString search = "https://search.example/search?q=filetype: .xyz";
        const QString update = d.websiteUrl() + "/check_version.php?version=120&language=";

        // Where the desktop opens it, nothing is said.
        d.actOnRow(RowZone::Reveal, file);
        d.actOnRow(RowZone::WebSearch, file);
        d.choose(Item::HelpOnline);
        d.choose(Item::CheckUpdate);
        QVERIFY(pressAboutWebsite(w));
        QCOMPARE(m_desktop.revealed.size(), 1);
        QCOMPARE(m_desktop.opened.size(), 4);
        QVERIFY(m_desktop.messages.isEmpty());

        desktopOpens(false);
        for (int lang :
             {LangEnglish, LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish}) {
            d.chooseLanguage(lang);
            m_desktop.messages.clear();
            d.actOnRow(RowZone::Reveal, file);
            d.actOnRow(RowZone::WebSearch, file);
            d.choose(Item::HelpOnline);
            d.choose(Item::CheckUpdate);
            QVERIFY(pressAboutWebsite(w));
            // What failed, and on a line of its own what it was.
            const QString error = Row(RowError, lang) + ": ";
            const QString address = Row(RowCannotOpenAddress, lang).trimmed() + "\n";
            QCOMPARE(m_desktop.messageTexts(),
                     (QStringList{error + Row(RowCannotShowFile, lang).trimmed() + "\n" + path,
                                  error + address + search, error + address + d.helpUrl(),
                                  error + address + update + QString::number(lang),
                                  error + address + "https://" + d.websiteAddress()}));
        }

        // An answer that comes after the window has gone is dropped.
        std::function<void(bool)> late;
        TMainForm::Services s = services();
        s.openUrl = [&late](const QUrl&, const std::function<void(bool)>& done) { late = done; };
        {
            TMainForm gone({}, s);
            WindowDriver(gone).choose(Item::HelpOnline);
        }
        QVERIFY(late);
        late(false);
        QCOMPARE(m_desktop.messages.size(), 5);
    }

    void ownPropertiesBoxForPlainAndGoneFiles() {
        const QString root = fixture("properties");
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(SearchTo(w, root, "1"));
        m_desktop.propertiesWork = false;
        const struct {
            const char* name;
            QString attributes;
        } cases[] = {
            {"plain.bin", Row(RowAttributes) + ": " + Row(RowAttributesNone)},
            {".hidden.iso", Row(RowAttributes) + ": " + Row(RowReadOnly) + ", " + Row(RowHidden)}};
        for (const auto& c : cases) {
            m_desktop.messages.clear();
            d.actOnRow(RowZone::Properties, d.rowOf(c.name));
            QCOMPARE(m_desktop.messages.size(), 1);
            const QStringList lines = m_desktop.messageTexts()[0].split('\n');
            QCOMPARE(lines.first(), QString(c.name) + ": " + root + "/" + c.name);
            QCOMPARE(lines.last(), c.attributes);
        }

        // Gone since the search: what the search saw, and that it no longer exists; no attributes.
        d.chooseLanguage(LangGerman);
        QVERIFY(QFile::remove(root + "/plain.bin"));
        m_desktop.messages.clear();
        d.actOnRow(RowZone::Properties, d.rowOf("plain.bin"));
        QCOMPARE(m_desktop.messages.size(), 1);
        const QStringList lines = m_desktop.messageTexts()[0].split('\n');
        QCOMPARE(lines.last(), Row(RowFileGone, LangGerman));
        QVERIFY(lines.filter(Row(RowAttributes, LangGerman)).isEmpty());
        QVERIFY(lines.filter(Row(RowSize, LangGerman)).size() == 1);
    }

    void rightClickOnARowOpensItsMenu() {
        const QString root = fixture("menu");
        TMainForm w({}, services());
        WindowDriver d(w);
        w.resize(900, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(SearchTo(w, root, "1"));
        QCOMPARE(d.rowCount(), 3);
        const int odd = d.rowOf("caf\xe9.bin");
        QVERIFY(odd >= 0);
        d.moveToRow((odd + 1) % 3);

        // A real right-click, through the window: the menu pops up on the row under the pointer.
        QWidget* viewport = d.listView()->viewport();
        const QPoint at = d.rowCentre(odd);
        QTest::mouseClick(w.windowHandle(), Qt::RightButton, {}, viewport->mapTo(&w, at));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(d.currentRow(), odd);
        QStringList texts;
        for (QAction* a : menu->actions()) {
            texts << a->text();
        }
        QCOMPARE(texts,
                 (QStringList{Row(RowMenuShowInFolder), Row(RowMenuOpen), Row(RowMenuProperties),
                              Row(RowMenuCopyFullPath), Row(RowMenuCopyName), QString(),
                              Row(RowMenuMoveToTrash), Row(RowMenuDeletePermanently)}));
        QVERIFY(menu->actions()[5]->isSeparator());
        menu->close();
        // The menu key: the selected row's menu.
        d.moveToRow((odd + 1) % 3);
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2),
                              viewport->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(viewport, &key);
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu != nullptr);
        QCOMPARE(d.currentRow(), (odd + 1) % 3);
        menu->close();
        // Below the last row there is no file to act on.
        QTest::mouseClick(w.windowHandle(), Qt::RightButton, {},
                          viewport->mapTo(&w, QPoint(50, viewport->height() - 4)));
        QCOMPARE(QApplication::activePopupWidget(), nullptr);

        // Each item does what it says, in every language.
        const QByteArray bytes = QFile::encodeName(root) + "/caf\xe9.bin";
        for (int lang :
             {LangRussian, LangGerman, LangUkrainian, LangBelarusian, LangPolish, LangEnglish}) {
            d.chooseLanguage(lang);
            std::unique_ptr<QMenu> items(d.rowMenu(odd));
            QList<QAction*> actions = items->actions();
            QCOMPARE(actions.size(), 8);
            for (int i = 0; i < 5; ++i) {
                QCOMPARE(actions[i]->text(), Row(RowMenuShowInFolder + i, lang));
            }
            QCOMPARE(actions[6]->text(), Row(RowMenuMoveToTrash, lang));
            QCOMPARE(actions[7]->text(), Row(RowMenuDeletePermanently, lang));
            // Their questions, the trash and deleting have their own tests.
            actions.removeLast();
            actions.removeLast();
            init();
            for (QAction* a : actions) {
                a->trigger();
                if (a == actions[3]) {
                    // The path as the file system gives it, decoded as Qt decodes file names.
                    QCOMPARE(QApplication::clipboard()->text(), QFile::decodeName(bytes));
                }
            }
            QCOMPARE(QApplication::clipboard()->text(), QFile::decodeName("caf\xe9.bin"));
            QCOMPARE(m_desktop.revealed, QList<QByteArray>{bytes});
            QCOMPARE(m_desktop.opened, QList<QUrl>{FileUrl(bytes)});
            QCOMPARE(m_desktop.propertiesAsked, QList<QByteArray>{bytes});
            QVERIFY(m_desktop.messages.isEmpty());
        }
        // A file that no program opens is named.
        desktopOpens(false);
        std::unique_ptr<QMenu> items(d.rowMenu(odd));
        items->actions()[1]->trigger();
        QCOMPARE(m_desktop.messageTexts(),
                 QStringList{Row(RowError) + ": " + Row(RowCannotOpenFile).trimmed() + "\n" +
                             QFile::decodeName(bytes)});
    }

    void foldersThatCouldNotBeReadAreCountedInTheStatusBar() {
        const QString root = m_dir.path() + "/unreadable";
        QStringList locked;
        for (int i = 0; i < 23; ++i) {
            const QString folder = root + QString("/locked%1").arg(i, 2, 10, QChar('0'));
            QVERIFY(QDir().mkpath(folder + "/inside"));
            locked << folder;
        }
        Sized(root + "/found.bin", MiB);
        for (const QString& folder : locked) {
            chmod(QFile::encodeName(folder).constData(), 0);
        }
        TMainForm w({}, services());
        WindowDriver d(w);
        QVERIFY(!d.unreadableCount()->isVisibleTo(&w));
        QVERIFY(PermissionOverride(false)); // the walk's workers start without it
        const bool searched = SearchTo(w, root, "1");
        QVERIFY(PermissionOverride(true));
        QVERIFY(searched);
        QCOMPARE(d.rowCount(), 1);
        QVERIFY(d.unreadableCount()->isVisibleTo(&w));
        QCOMPARE(d.unreadableCount()->text(), Row(RowUnreadableFolders) + "23");
        QStringList tip = d.unreadableCount()->toolTip().split('\n');
        QCOMPARE(tip.size(), 21);
        QCOMPARE(tip.last(), Row(RowAndMore).arg(3));
        tip.removeLast();
        for (const QString& line : tip) {
            QVERIFY2(locked.contains(line), qPrintable(line));
        }
        // A click on the count lists them all, each with the reason it could not be read.
        QTest::mouseClick(d.unreadableCount(), Qt::LeftButton);
        QVERIFY(d.unreadableList() != nullptr && d.unreadableList()->isVisible());
        auto* table = d.unreadableList()->findChild<QTableWidget*>();
        QVERIFY(table != nullptr);
        QCOMPARE(table->rowCount(), 23);
        QStringList listed;
        for (int r = 0; r < table->rowCount(); ++r) {
            listed << table->item(r, 0)->text();
            QCOMPARE(table->item(r, 1)->text(), QString::fromLocal8Bit(strerror(EACCES)));
        }
        listed.sort();
        QCOMPARE(listed, locked);
        QCOMPARE(table->horizontalHeaderItem(1)->text(), Row(RowColumnReason));
        d.chooseLanguage(LangBelarusian);
        if (const QString shots = qEnvironmentVariable("BRONTELIX_SCREENSHOTS"); !shots.isEmpty()) {
            w.show();
            SettleLayouts();
            w.grab().save(shots + "/unreadable.png");
        }
        QCOMPARE(d.unreadableCount()->text(), Row(RowUnreadableFolders, LangBelarusian) + "23");
        QCOMPARE(table->horizontalHeaderItem(1)->text(), Row(RowColumnReason, LangBelarusian));
        d.unreadableList()->close();
        QCOMPARE(d.unreadableCount()->toolTip().split('\n').last(),
                 Row(RowAndMore, LangBelarusian).arg(3));

        // A search that reads everything clears it.
        QVERIFY(SearchTo(w, root + "/locked00", "1"));
        QVERIFY(!d.unreadableCount()->isVisibleTo(&w));
        for (const QString& folder : locked) {
            chmod(QFile::encodeName(folder).constData(), 0755);
        }
    }
};

QTEST_MAIN(PanelAndActionsTest)
#include "PanelAndActionsTest.moc"
