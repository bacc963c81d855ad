// The folder-menu entries of Dolphin, Nautilus, Caja, Nemo and Thunar in a scratch home: each one
// is started the way its file manager starts it, with folders whose names hold what a shell or
// an Exec line would take apart, against a fake program (itself in such a folder) that records
// its arguments. Thunar's uca.xml keeps the user's own actions byte for byte.

#include "FileManagerEntries.h"
#include "../OtherUser.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// How gtest shows a problem that should not have been.
void PrintTo(const FileManagerProblem& problem, std::ostream* out) {
    *out << problem.path.toStdString() << ": " << problem.reason.toStdString();
}

namespace {

const QString kMenuText = "&Search with Brontelix";
const QString kName = "Search with Brontelix";

// Folder names that quoting must carry through unchanged.
const QStringList kHostileNames = {
    "plain",
    "two  spaces",
    "it's \"quoted\"",
    "$HOME `id` $(id) ${x}",
    "back\\slash\\",
    "ünïcødé Привет 漢字",
    "new\nline\n",
    "%f %F %U %% 100%",
    "*?[a] -x #hash ~tilde ;|&<>",
};

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The value of `key` in `group` of a key file, with the string escapes undone (\s \n \t \r \\);
// any other escape would make GLib and KDE reject the value.
QString KeyFileValue(const QString& path, const QString& group, const QString& key) {
    const QStringList lines = QString::fromUtf8(ReadBytes(path)).split('\n');
    QString current;
    for (const QString& line : lines) {
        if (line.startsWith('[')) {
            current = line.mid(1, line.size() - 2);
        } else if (current == group && line.startsWith(key + '=')) {
            const QString raw = line.mid(key.size() + 1);
            QString value;
            for (qsizetype k = 0; k < raw.size(); ++k) {
                if (raw[k] != '\\') {
                    value += raw[k];
                    continue;
                }
                const QChar next = k + 1 < raw.size() ? raw[++k] : QChar();
                const QString escapes = "sntr\\";
                const QString meaning = " \n\t\r\\";
                if (!escapes.contains(next)) {
                    ADD_FAILURE() << "invalid escape \\" << QString(next).toStdString() << " in "
                                  << raw.toStdString();
                    return {};
                }
                value += meaning[escapes.indexOf(next)];
            }
            return value;
        }
    }
    ADD_FAILURE() << "no " << key.toStdString() << " in [" << group.toStdString() << "] of "
                  << path.toStdString();
    return {};
}

// An Exec line split as desktop launchers split it: arguments apart at blanks, a
// quoted argument in double quotes with \" \` \$ \\ as the only escapes, reserved characters
// only inside quotes; %% is a %, and the field code %f alone is one argument: the folder.
std::optional<QStringList> ExpandDesktopExec(const QString& exec, const QString& folder) {
    QStringList args;
    QString arg;
    bool inArg = false;
    bool quoted = false;
    bool fieldCode = false;
    for (qsizetype k = 0; k < exec.size(); ++k) {
        const QChar c = exec[k];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\') {
                const QChar next = k + 1 < exec.size() ? exec[++k] : QChar();
                if (!QString("\"`$\\").contains(next)) {
                    return std::nullopt;
                }
                arg += next;
            } else if (c == '%') {
                if (k + 1 >= exec.size() || exec[++k] != '%') {
                    return std::nullopt; // no field code inside quotes
                }
                arg += '%';
            } else {
                arg += c;
            }
        } else if (c == ' ') {
            if (inArg) {
                args << (fieldCode ? folder : arg);
            }
            arg.clear();
            inArg = fieldCode = false;
        } else if (c == '"') {
            inArg = quoted = true;
        } else if (c == '%') {
            const QChar next = k + 1 < exec.size() ? exec[++k] : QChar();
            if (next == '%') {
                arg += '%';
            } else if (next == 'f' && !inArg && (k + 1 == exec.size() || exec[k + 1] == ' ')) {
                fieldCode = true;
            } else {
                return std::nullopt;
            }
            inArg = true;
        } else if (QString("\t\n'\\><~|&;$*?#()`").contains(c)) {
            return std::nullopt; // reserved: only inside quotes
        } else {
            arg += c;
            inArg = true;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    if (inArg) {
        args << (fieldCode ? folder : arg);
    }
    return args;
}

// What GLib's g_shell_quote gives, as Nemo (Quote=single) and Thunar put paths in a command.
QString GShellQuote(const QString& text) {
    return '\'' + QString(text).replace('\'', "'\\''") + '\'';
}

// One pass over a command, as Nemo and Thunar make it: %<code> becomes `value`, %% a %.
QString ExpandTokens(const QString& command, QChar code, const QString& value) {
    QString expanded;
    for (qsizetype k = 0; k < command.size(); ++k) {
        if (command[k] == '%' && k + 1 < command.size() && command[k + 1] == code) {
            expanded += value;
            ++k;
        } else if (command[k] == '%' && k + 1 < command.size() && command[k + 1] == '%') {
            expanded += '%';
            ++k;
        } else {
            expanded += command[k];
        }
    }
    return expanded;
}

class FileManagerEntriesTest : public ::testing::Test {
protected:
    QTemporaryDir m_dir;
    QString m_root;
    FileManagerFolders m_folders;
    QString m_program;
    QString m_record;

    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_root = QDir(m_dir.path()).canonicalPath(); // a shell's $PWD is the physical path
        m_folders = {m_root + "/home/data", m_root + "/home/config"};
        m_program = m_root + "/opt dir/it's \"$HOME\" `x` \\ü 100%\nline/brontelix";
        m_record = m_root + "/argv";
        WriteBytes(m_program, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > "
                              "\"$BRONTELIX_ARGV\"\n");
        ASSERT_TRUE(QFile::setPermissions(
            m_program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    QString MakeFolder(const QString& name) {
        const QString folder = m_root + "/folders/" + name;
        EXPECT_TRUE(QDir().mkpath(folder)) << name.toStdString();
        return folder;
    }

    // Runs `program` and returns the arguments the fake program got; nullopt if it did not run.
    std::optional<QStringList> Run(const QString& program, const QStringList& arguments,
                                   const QString& workingFolder,
                                   const QStringList& environment = {}) {
        QFile::remove(m_record);
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRONTELIX_ARGV", m_record);
        env.insert("PWD", "/"); // the file manager's own, not the folder's
        for (const QString& pair : environment) {
            env.insert(pair.section('=', 0, 0), pair.section('=', 1));
        }
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        if (!QFile::exists(m_record)) {
            return std::nullopt;
        }
        QStringList received;
        for (const QByteArray& arg : ReadBytes(m_record).split('\0')) {
            received << QFile::decodeName(arg);
        }
        received.removeLast(); // after the last NUL
        return received;
    }

    QString Script(const QString& folder) const { return folder + '/' + kName; }
};

TEST_F(FileManagerEntriesTest, EachEntryStartsTheProgramWithTheFolderUnchanged) {
    ASSERT_EQ(WriteFileManagerEntries(m_folders, m_program, kMenuText), std::nullopt);
    const QString dolphinExec =
        KeyFileValue(m_folders.dolphinServiceMenu(), "Desktop Action brontelixSearch", "Exec");
    const QString nemoExec = KeyFileValue(m_folders.nemoAction(), "Nemo Action", "Exec");
    ASSERT_EQ(KeyFileValue(m_folders.nemoAction(), "Nemo Action", "Quote"), "single");
    QString thunarCommand;
    {
        QFile uca(m_folders.thunarActions());
        ASSERT_TRUE(uca.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&uca);
        while (!reader.atEnd()) {
            if (reader.readNext() == QXmlStreamReader::StartElement &&
                reader.name() == QLatin1String("command")) {
                thunarCommand = reader.readElementText();
            }
        }
        ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    }
    const QStringList localView{"NAUTILUS_SCRIPT_CURRENT_URI=file:///somewhere",
                                "CAJA_SCRIPT_CURRENT_URI=file:///somewhere"};
    for (const QString& name : kHostileNames) {
        SCOPED_TRACE(name.toStdString());
        const QString folder = MakeFolder(name);
        const QString parent = QFileInfo(folder).path();
        const QString base = QFileInfo(folder).fileName();
        const QStringList expected{"/path", folder};
        for (const QString& scripts : {m_folders.nautilusScripts(), m_folders.cajaScripts()}) {
            // Selected in the view (relative name), found by search (absolute), the first folder
            // among the selected items, or the open folder (nothing selected).
            EXPECT_EQ(Run(Script(scripts), {base}, parent), expected);
            EXPECT_EQ(Run(Script(scripts), {folder}, m_root), expected);
            EXPECT_EQ(Run(Script(scripts), {m_program, base, "plain"}, parent), expected);
            EXPECT_EQ(Run(Script(scripts), {}, folder, localView), expected);
        }
        // Dolphin: KIO splits the Exec line and gives %f as one argument.
        const std::optional<QStringList> dolphin = ExpandDesktopExec(dolphinExec, folder);
        ASSERT_TRUE(dolphin) << dolphinExec.toStdString();
        EXPECT_EQ(Run(dolphin->first(), dolphin->mid(1), m_root), expected);
        // Nemo puts the quoted paths in place of %F (%% is a %), then splits the line as a shell.
        const auto nemo = [&](const QStringList& paths) {
            QStringList quoted;
            for (const QString& path : paths) {
                quoted << GShellQuote(path);
            }
            return Run("/bin/sh", {"-c", "exec " + ExpandTokens(nemoExec, 'F', quoted.join(' '))},
                       m_root);
        };
        EXPECT_EQ(nemo({folder}), expected);
        EXPECT_EQ(nemo({folder, m_root}), expected); // several selected: the first
        // Thunar puts the quoted path in place of %f and runs the command with /bin/sh -c.
        EXPECT_EQ(
            Run("/bin/sh", {"-c", ExpandTokens(thunarCommand, 'f', GShellQuote(folder))}, m_root),
            expected);
    }
    // A remote folder (no arguments, not a file: address) cannot be searched: nothing starts.
    EXPECT_EQ(Run(Script(m_folders.nautilusScripts()), {}, m_root,
                  {"NAUTILUS_SCRIPT_CURRENT_URI=sftp://host/dir"}),
              std::nullopt);
    EXPECT_EQ(Run(Script(m_folders.cajaScripts()), {}, m_root,
                  {"CAJA_SCRIPT_CURRENT_URI=smb://host/share"}),
              std::nullopt);
}

TEST_F(FileManagerEntriesTest, FilesAreWhereAndAsEachFileManagerWantsThem) {
    ASSERT_EQ(WriteFileManagerEntries(m_folders, m_program, "Mit Brontelix &durchsuchen && mehr"),
              std::nullopt);
    const QString name = "Mit Brontelix durchsuchen & mehr";
    EXPECT_EQ(m_folders.dolphinServiceMenu(),
              m_root + "/home/data/kio/servicemenus/brontelix-search.desktop");
    EXPECT_TRUE(QFileInfo(m_folders.dolphinServiceMenu()).isExecutable());
    EXPECT_EQ(
        KeyFileValue(m_folders.dolphinServiceMenu(), "Desktop Action brontelixSearch", "Name"),
        name);
    EXPECT_EQ(KeyFileValue(m_folders.dolphinServiceMenu(), "Desktop Entry", "MimeType"),
              "inode/directory;");
    EXPECT_EQ(KeyFileValue(m_folders.nemoAction(), "Nemo Action", "Name"), name);
    EXPECT_EQ(KeyFileValue(m_folders.nemoAction(), "Nemo Action", "Extensions"), "dir;");
    for (const QString& script : {m_root + "/home/data/nautilus/scripts/" + name,
                                  m_root + "/home/config/caja/scripts/" + name}) {
        EXPECT_TRUE(QFileInfo(script).isExecutable()) << script.toStdString();
    }
    EXPECT_TRUE(QFile::exists(m_root + "/home/data/nemo/actions/brontelix-search.nemo_action"));
    EXPECT_TRUE(ReadBytes(m_root + "/home/config/Thunar/uca.xml")
                    .contains("<name>Mit Brontelix durchsuchen &amp; mehr</name>"));

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) {
        GTEST_SKIP() << "desktop-file-validate is not installed: the service menu is not validated";
    }
    QProcess validate;
    validate.start(validator, {m_folders.dolphinServiceMenu()});
    ASSERT_TRUE(validate.waitForFinished(20000));
    // A service menu is Type=Service, which the freedesktop validator knows nothing of: its
    // MimeType and Actions keys are all it may object to.
    const QStringList lines =
        QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError())
            .split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        EXPECT_TRUE(line.contains("but the type is \"Service\"")) << line.toStdString();
    }
}

// The user's own actions in uca.xml, as Thunar writes them, and a few things it does not.
const QByteArray kForeignActions[] = {
    "<action>\n"
    "\t<icon>utilities-terminal</icon>\n"
    "\t<name>Open Terminal Here</name>\n"
    "\t<submenu></submenu>\n"
    "\t<unique-id>1700000000000001-1</unique-id>\n"
    "\t<command>exo-open --working-directory %f --launch TerminalEmulator</command>\n"
    "\t<description>Example for a custom action</description>\n"
    "\t<range></range>\n"
    "\t<patterns>*</patterns>\n"
    "\t<startup-notify/>\n"
    "\t<directories/>\n"
    "</action>",
    "<action>\n"
    "\t<name>Count &quot;lines&quot; &amp; w\xC3\xB6rds</name>\n"
    "\t<unique-id>1700000000000002-2</unique-id>\n"
    "\t<command>wc -l %F | zenity --text-info --title=&apos;wc&apos;</command>\n"
    "\t<description><![CDATA[<raw> & kept]]></description>\n"
    "\t<patterns>*.txt;*.md</patterns>\n"
    "\t<x-unknown flavour='odd'>kept</x-unknown>\n"
    "\t<text-files/>\n"
    "</action>",
};

TEST_F(FileManagerEntriesTest, ThunarActionsOfTheUserSurviveActivatingTwiceAndDeactivating) {
    const QByteArray original = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                           "<actions>\n") +
                                kForeignActions[0] + "\n<!-- the user's note -->\n" +
                                kForeignActions[1] + "\n</actions>\n";
    WriteBytes(m_folders.thunarActions(), original);
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(WriteFileManagerEntries(m_folders, m_program, kMenuText), std::nullopt);
        const QByteArray written = ReadBytes(m_folders.thunarActions());
        for (const QByteArray& foreign : kForeignActions) {
            EXPECT_TRUE(written.contains(foreign)) << written.toStdString();
        }
        EXPECT_EQ(written.count(QByteArray("<unique-id>") + kThunarActionId + "</unique-id>"), 1);
        EXPECT_TRUE(written.contains("<!-- the user's note -->"));
        QXmlStreamReader check(written);
        while (!check.atEnd()) {
            check.readNext();
        }
        EXPECT_FALSE(check.hasError()) << check.errorString().toStdString();
    }
    const FileManagerRemoval removal = RemoveFileManagerEntries(m_folders);
    EXPECT_TRUE(removal.succeeded());
    EXPECT_EQ(removal.found, 5);
    EXPECT_EQ(ReadBytes(m_folders.thunarActions()), original);
}

TEST_F(FileManagerEntriesTest, DeactivatingRemovesOursInAnyLanguageAndNothingElse) {
    const QString foreignScript = m_folders.nautilusScripts() + "/Open in terminal";
    const QString foreignCaja = m_folders.cajaScripts() + "/" + kName; // the user's own
    const QString foreignAction = QFileInfo(m_folders.nemoAction()).path() + "/mine.nemo_action";
    WriteBytes(foreignScript, "#!/bin/sh\nexec x-terminal-emulator\n");
    WriteBytes(foreignAction, "[Nemo Action]\nName=Mine\nExec=true\n");
    // Nothing of ours yet: nothing removed, which is no success, and nothing else touched.
    FileManagerRemoval nothing = RemoveFileManagerEntries(m_folders);
    EXPECT_EQ(nothing.found, 0);
    EXPECT_TRUE(nothing.problems.empty());
    EXPECT_FALSE(nothing.succeeded());

    // A later activation in another language replaces the script of the first.
    ASSERT_EQ(WriteFileManagerEntries(m_folders, m_program, "Mit Brontelix &durchsuchen"),
              std::nullopt);
    ASSERT_EQ(WriteFileManagerEntries(m_folders, m_program,
                                      QString::fromUtf8("&Искать с помощью Brontelix")),
              std::nullopt);
    const QString russian = QString::fromUtf8("/Искать с помощью Brontelix");
    EXPECT_FALSE(QFile::exists(m_folders.nautilusScripts() + "/Mit Brontelix durchsuchen"));
    EXPECT_TRUE(QFile::exists(m_folders.nautilusScripts() + russian));
    EXPECT_TRUE(QFile::exists(m_folders.cajaScripts() + russian));
    WriteBytes(foreignCaja, "#!/bin/sh\n# not ours\n");

    const FileManagerRemoval removal = RemoveFileManagerEntries(m_folders);
    EXPECT_TRUE(removal.succeeded());
    EXPECT_EQ(removal.found, 5);
    for (const QString& gone :
         {m_folders.dolphinServiceMenu(), m_folders.nemoAction(),
          m_folders.nautilusScripts() + russian, m_folders.cajaScripts() + russian}) {
        EXPECT_FALSE(QFile::exists(gone)) << gone.toStdString();
    }
    for (const QString& kept : {foreignScript, foreignCaja, foreignAction}) {
        EXPECT_TRUE(QFile::exists(kept)) << kept.toStdString();
    }
    EXPECT_FALSE(ReadBytes(m_folders.thunarActions()).contains(kThunarActionId));
    EXPECT_FALSE(RemoveFileManagerEntries(m_folders).succeeded()); // already deactivated
}

// Runs `action` on a thread of its own. Should it not finish in a while, it is stuck opening one
// of `fifos` (nobody writes to them): a writer comes and goes on each until it finishes, so that
// the test fails instead of hanging. True when it finished without that help.
template <class Action> bool FinishesUnaided(Action action, const QStringList& fifos) {
    using namespace std::chrono_literals;
    std::future<void> done = std::async(std::launch::async, action);
    if (done.wait_for(10s) == std::future_status::ready) {
        return true;
    }
    while (done.wait_for(50ms) != std::future_status::ready) {
        for (const QString& fifo : fifos) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    return false;
}

TEST_F(FileManagerEntriesTest, WhatIsNoRegularFileAmongTheScriptsIsNeitherOpenedNorTouched) {
    const QString fifo = m_root + "/a fifo";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QStringList fifos{fifo};
    // What each scripts folder holds besides ours, and what must stay as it is.
    QStringList kept;
    for (const QString& scripts : {m_folders.nautilusScripts(), m_folders.cajaScripts()}) {
        ASSERT_TRUE(QDir().mkpath(scripts));
        const QString own = scripts + "/a fifo";
        ASSERT_EQ(::mkfifo(QFile::encodeName(own).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(fifo, scripts + "/a link to a fifo"));
        // Our first lines, but far larger than any script of ours.
        const QString large = scripts + "/large";
        WriteBytes(large, QByteArray("#!/bin/sh\n# brontelix-folder-menu-entry\n"));
        ASSERT_TRUE(QFile::resize(large, 1 << 20));
        fifos << own;
        kept << own << scripts + "/a link to a fifo" << large;
    }
    std::optional<FileManagerProblem> activated = FileManagerProblem{};
    EXPECT_TRUE(FinishesUnaided(
        [&] { activated = WriteFileManagerEntries(m_folders, m_program, kMenuText); }, fifos));
    EXPECT_EQ(activated, std::nullopt);
    EXPECT_TRUE(QFileInfo(Script(m_folders.nautilusScripts())).isExecutable());
    EXPECT_TRUE(QFileInfo(Script(m_folders.cajaScripts())).isExecutable());

    FileManagerRemoval removal;
    EXPECT_TRUE(FinishesUnaided([&] { removal = RemoveFileManagerEntries(m_folders); }, fifos));
    EXPECT_TRUE(removal.succeeded());
    EXPECT_EQ(removal.found, 5);
    EXPECT_FALSE(QFile::exists(Script(m_folders.nautilusScripts())));
    EXPECT_FALSE(QFile::exists(Script(m_folders.cajaScripts())));
    for (const QString& path : kept) {
        EXPECT_TRUE(QFileInfo(path).exists() || QFileInfo(path).isSymLink()) << path.toStdString();
    }
    EXPECT_EQ(QFileInfo(kept[2]).size(), 1 << 20);
}

TEST_F(FileManagerEntriesTest, AUcaXmlThatIsNoRegularFileIsNotOpenedAndNamed) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(m_folders.thunarActions()).path()));
    const QString fifo = m_folders.thunarActions();
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::optional<FileManagerProblem> activated;
    EXPECT_TRUE(FinishesUnaided(
        [&] { activated = WriteFileManagerEntries(m_folders, m_program, kMenuText); }, {fifo}));
    ASSERT_TRUE(activated);
    EXPECT_EQ(activated->path, m_folders.thunarActions());
    FileManagerRemoval removal;
    EXPECT_TRUE(FinishesUnaided([&] { removal = RemoveFileManagerEntries(m_folders); }, {fifo}));
    ASSERT_EQ(removal.problems.size(), 1U);
    EXPECT_EQ(removal.problems[0].path, m_folders.thunarActions());
    EXPECT_FALSE(QFile::exists(m_folders.nemoAction()));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// Every folder and file below `root`, with each file's bytes.
std::map<std::string, std::string> TreeOf(const QString& root) {
    std::map<std::string, std::string> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree[path.mid(root.size()).toStdString()] =
            it.fileInfo().isDir() ? "<folder>" : ReadBytes(path).toStdString();
    }
    return tree;
}

TEST_F(FileManagerEntriesTest, DeactivatingLeavesTheFoldersAsTheyWereBeforeActivating) {
    const struct {
        const char* what;
        std::vector<std::pair<QString, QByteArray>> files; // below home/, made before activating
    } cases[] = {
        {"nothing of the file managers yet", {}},
        {"the user's own files beside ours",
         {{"data/kio/servicemenus/mine.desktop", "[Desktop Entry]\nType=Service\n"},
          {"data/nautilus/scripts/Open in terminal", "#!/bin/sh\nexec x-terminal-emulator\n"},
          {"data/nemo/keep", "x"},
          {"config/caja/accels", "; caja\n"},
          {"config/Thunar/uca.xml", "<?xml version=\"1.0\"?>\n<actions>\n</actions>\n"}}},
        {"a uca.xml of the user's with no action, as we would write it, and a BOM",
         {{"config/Thunar/uca.xml",
           "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>\n</actions>\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString home = m_root + "/home";
        ASSERT_TRUE(QDir(home).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(m_folders.dataHome));
        ASSERT_TRUE(QDir().mkpath(m_folders.configHome));
        for (const auto& [path, bytes] : c.files) {
            WriteBytes(home + "/" + path, bytes);
        }
        const std::map<std::string, std::string> before = TreeOf(home);
        ASSERT_EQ(WriteFileManagerEntries(m_folders, m_program, kMenuText), std::nullopt);
        ASSERT_NE(TreeOf(home), before);
        const FileManagerRemoval removal = RemoveFileManagerEntries(m_folders);
        EXPECT_TRUE(removal.succeeded());
        EXPECT_EQ(removal.found, 5);
        EXPECT_EQ(TreeOf(home), before);
    }
}

TEST_F(FileManagerEntriesTest, AUcaXmlThatDoesNotParseIsLeftUntouchedAndNamed) {
    const QByteArray broken = "<?xml version=\"1.0\"?>\n<actions>\n<action><name>x</name>\n"
                              "</actions>\n";
    WriteBytes(m_folders.thunarActions(), broken);
    const std::optional<FileManagerProblem> problem =
        WriteFileManagerEntries(m_folders, m_program, kMenuText);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->path, m_folders.thunarActions());
    EXPECT_FALSE(problem->reason.isEmpty());
    EXPECT_EQ(ReadBytes(m_folders.thunarActions()), broken);
    EXPECT_TRUE(QFile::exists(m_folders.nemoAction())); // written before it, and they stay

    const FileManagerRemoval removal = RemoveFileManagerEntries(m_folders);
    EXPECT_FALSE(removal.succeeded());
    ASSERT_EQ(removal.problems.size(), 1U);
    EXPECT_EQ(removal.problems[0].path, m_folders.thunarActions());
    EXPECT_FALSE(QFile::exists(m_folders.nemoAction()));
    EXPECT_EQ(ReadBytes(m_folders.thunarActions()), broken);
}

// An entry's folder that everyone may write in (sticky): a link that another user put there in
// the entry's place is not written through, even by root; activation stops and names it.
TEST_F(FileManagerEntriesTest, AnotherUsersLinkInASharedFolderIsNotWrittenThrough) {
    const std::optional<uid_t> other = OtherUser();
    if (!other) {
        GTEST_SKIP() << "needs root and useradd to make a second user that plants links";
    }
    const QString menu = m_folders.dolphinServiceMenu();
    const QString folder = QFileInfo(menu).path();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
    const QString victim = m_root + "/victim.desktop";
    WriteBytes(victim, "root's own");
    ASSERT_TRUE(QFile::link(victim, menu));
    ASSERT_EQ(::lchown(QFile::encodeName(menu).constData(), *other, static_cast<gid_t>(-1)), 0);
    const std::optional<FileManagerProblem> problem =
        WriteFileManagerEntries(m_folders, m_program, kMenuText);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->path, menu);
    EXPECT_EQ(ReadBytes(victim), "root's own");
    EXPECT_TRUE(QFileInfo(menu).isSymLink());
}

TEST_F(FileManagerEntriesTest, AFolderThatCannotBeMadeStopsActivationAndIsNamed) {
    WriteBytes(m_folders.dataHome + "/nautilus", "a file where a folder belongs");
    const std::optional<FileManagerProblem> problem =
        WriteFileManagerEntries(m_folders, m_program, kMenuText);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->path, m_folders.nautilusScripts());
    EXPECT_FALSE(problem->reason.isEmpty());
    EXPECT_TRUE(QFile::exists(m_folders.dolphinServiceMenu()));
    EXPECT_FALSE(QFile::exists(m_folders.nemoAction()));
}

TEST(FileManagerFoldersTest, FollowXdgFoldersWhenTheyAreAbsolute) {
    struct Case {
        const char* data;
        const char* config;
        QString dataHome;
        QString configHome;
    } cases[] = {
        {"", "", "/h/.local/share", "/h/.config"},
        {"/xdg/data", "/xdg/config", "/xdg/data", "/xdg/config"},
        {"relative/data", "relative", "/h/.local/share", "/h/.config"},
    };
    const QByteArray saved[] = {qgetenv("HOME"), qgetenv("XDG_DATA_HOME"),
                                qgetenv("XDG_CONFIG_HOME")};
    for (const Case& c : cases) {
        qputenv("HOME", "/h");
        qputenv("XDG_DATA_HOME", c.data);
        qputenv("XDG_CONFIG_HOME", c.config);
        const FileManagerFolders folders = FileManagerFolders::FromEnvironment();
        EXPECT_EQ(folders.dataHome, c.dataHome) << c.data;
        EXPECT_EQ(folders.configHome, c.configHome) << c.config;
        EXPECT_EQ(folders.thunarActions(), c.configHome + "/Thunar/uca.xml");
    }
    qputenv("HOME", saved[0]);
    qputenv("XDG_DATA_HOME", saved[1]);
    qputenv("XDG_CONFIG_HOME", saved[2]);
}

} // namespace
