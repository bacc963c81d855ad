// The Settings dialog's two folder-menu buttons in a scratch home: the question, the entries
// written in the dialog's language, and the messages of each outcome.

#include "FileManagerEntries.h"
#include "LanguageTable.h"
#include "UnitSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// The test owns a scratch folder whose subfolders stand in for home, data and config, so the
// dialog's buttons write only there; the members below collect what the dialog says and asks
// during the one test.
class FileManagerButtonsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Read in initTestCase from the redirected environment, so it must come after the qputenv
    // calls; the scripts folder, the service menu file and the data home that the test checks all
    // come from it.
    FileManagerFolders m_folders;
    QStringList m_messages;
    // Each question put through AskYesNo, as "caption: text"; every question gets m_answer back.
    QStringList m_asked;
    bool m_answer = false;

    // Rows of the language table in Russian, the language set on the dialog, so expected messages
    // match what it shows.
    static QString Text(int row) { return QString::fromUtf8(LanguageText(row, LangRussian)); }
    static QString Message(int caption, const QString& text) { return Text(caption) + ": " + text; }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("HOME", QFile::encodeName(m_dir.path() + "/home"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + "/data"));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + "/config"));
        m_folders = FileManagerFolders::FromEnvironment();
        // XDG_DATA_HOME was taken over, not a default under HOME.
        QCOMPARE(m_folders.dataHome, m_dir.path() + "/data");
    }

    void activateAsksFirstAndDeactivateJudgesByWhatWasThere() {
        TSettings settings;
        settings.Lang = LangRussian;
        // The third argument receives every message the dialog shows, recorded in the same
        // "caption: text" shape that Message builds.
        TSettingsForm dialog(settings, nullptr,
                             [this](const QString& text, const QString& caption,
                                    QMessageBox::Icon) { m_messages << caption + ": " + text; });
        dialog.AskYesNo = [this](const QString& text, const QString& caption) {
            m_asked << caption + ": " + text;
            return m_answer;
        };
        const QString script =
            m_folders.nautilusScripts() + QString::fromUtf8("/Искать с помощью Brontelix");

        // No: nothing is written and nothing said.
        dialog.ButtonActivateIntegration->click();
        // One question, and with m_answer false the click ends there: no message and no service
        // menu file.
        QCOMPARE(m_asked, QStringList{Message(RowWarning, Text(RowFileManagerQuestion))});
        QVERIFY(m_messages.isEmpty());
        QVERIFY(!QFile::exists(m_folders.dolphinServiceMenu()));

        // Yes, twice: the same entries, activated both times, in the dialog's language.
        m_answer = true;
        dialog.ButtonActivateIntegration->click();
        // A second Yes over entries already written is still reported as activated.
        dialog.ButtonActivateIntegration->click();
        const QString activated = Message(RowSuccess, Text(RowFunctionActivated));
        QCOMPARE(m_messages, (QStringList{activated, activated}));
        QFile written(script);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The script entry runs this test executable, as QCoreApplication::applicationFilePath
        // names it.
        QVERIFY(
            written.readAll().contains(QFile::encodeName(QCoreApplication::applicationFilePath())));

        m_messages.clear();
        dialog.ButtonDeactivateIntegration->click();
        QCOMPARE(m_messages, QStringList{Message(RowSuccess, Text(RowFunctionDeactivated))});
        QVERIFY(!QFile::exists(script));
        QVERIFY(!QFile::exists(m_folders.dolphinServiceMenu()));
        // Nothing there any more: the "already deactivated" outcome.
        m_messages.clear();
        dialog.ButtonDeactivateIntegration->click();
        // With neither file left, the second Deactivate reports under the Error caption.
        QCOMPARE(m_messages, QStringList{Message(RowError, Text(RowFileManagerNotRemoved))});

        // A folder that cannot be made: the file and the reason, under "Error".
        QVERIFY(QDir(m_folders.dataHome + "/kio").removeRecursively());
        // A plain file named kio stands where a folder is needed, so making kio/servicemenus
        // fails.
        QFile blocker(m_folders.dataHome + "/kio");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_messages.clear();
        dialog.ButtonActivateIntegration->click();
        QCOMPARE(m_messages.size(), 1);
        // Caption, text, the folder that could not be made and a newline; only the start is
        // compared, as the reason comes from the system.
        QVERIFY2(m_messages[0].startsWith(Message(RowError, Text(RowFileManagerWriteFailed)) +
                                          m_folders.dataHome + "/kio/servicemenus\n"),
                 qPrintable(m_messages[0]));
        QVERIFY(blocker.remove());
    }
};

QTEST_MAIN(FileManagerButtonsTest)
#include "FileManagerButtonsTest.moc"
