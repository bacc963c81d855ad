// The icons the desktop registers for file types, from this machine's MIME database and icon
// theme, with the user's own choices in a scratch XDG home; and the window that loads them once
// and paints them in the list.

#include "SystemIcons.h"
#include "../PeFileBytes.h"
#include "FakeDesktop.h"
#include "ResultRowDelegate.h"
#include "UnitMain.h"
#include "WindowDriver.h"
#include "WindowSearch.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <set>

namespace {

constexpr QRgb Red = 0xffff0000;
constexpr QRgb Green = 0xff00ff00;
constexpr QRgb Blue = 0xff0000ff;

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.write(bytes);
    }
}

QImage Solid(QRgb colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A picture of one colour as a PNG file's bytes.
std::vector<std::uint8_t> SolidPng(int size, QRgb colour) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return {png.begin(), png.end()};
}

QImage Argb(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The user's own choices in a scratch XDG home: a MIME type of theirs that claims ".csv"
// (its generic icon the audio one), and a default application for plain text whose icon is a
// red square. Set before anything reads the XDG folders.
void PrepareXdgHome(const QString& home) {
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + "/config").toUtf8());
    qunsetenv("XDG_CURRENT_DESKTOP");
    Write(home + "/data/mime/packages/brontelix-test.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
          "  <mime-type type=\"application/x-brontelix-table\">\n"
          "    <comment>Table</comment>\n"
          "    <generic-icon name=\"audio-x-generic\"/>\n"
          "    <glob pattern=\"*.csv\" weight=\"80\"/>\n"
          "  </mime-type>\n"
          "</mime-info>\n");
    const QByteArray update = "update-mime-database '" + (home + "/data/mime").toUtf8() + "'";
    if (std::system(update.constData()) != 0) {
        qWarning("update-mime-database failed: the MIME override is read from its package");
    }
    Solid(Red).save(home + "/red.png");
    Write(home + "/config/mimeapps.list",
          "[Added Associations]\ntext/plain=other.desktop;\n"
          "[Default Applications]\n"
          "text/plain=brontelix-missing.desktop;brontelix-viewer.desktop;\n");
    Write(home + "/data/applications/brontelix-viewer.desktop",
          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true\nIcon=" +
              (home + "/red.png").toUtf8() + "\n");
}

} // namespace

class SystemIconsTest : public QObject {
    Q_OBJECT

    SystemIconLoader m_loader;
    QTemporaryDir m_dir;

    int position(const char* extension) const {
        return TMainForm::FindExtensionIcon(*m_loader.extensions(), extension);
    }

    // The 16 x 16 icon cell of list row `row`, painted as the window paints it.
    static QImage IconCell(const WindowDriver& d, int row) {
        return d.paintedRow(row, 300).copy(2, 1, 16, 16);
    }

    // `picture` drawn on the background of `cell` (its corner pixel, left of any icon edge).
    static QImage OnBackground(const QImage& cell, const QPixmap& picture) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(cell.pixel(0, 0));
        QPainter(&image).drawPixmap(QRect(0, 0, 16, 16), picture);
        return image;
    }

    // The icon cell of `row` with nothing drawn in it: the row's background.
    static QImage Empty(const WindowDriver& d, int row) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(d.paintedRow(row, 300).pixel(0, 0));
        return image;
    }

    // The icon cell of `row` with the icon of its file's class.
    static QImage ClassCell(const WindowDriver& d, int row) {
        QImage image = Empty(d, row);
        QPainter painter(&image);
        d.classIcon(row).paint(&painter, image.rect());
        return image;
    }

private slots:
    void initTestCase() {
        QSignalSpy loaded(&m_loader, &SystemIconLoader::loaded);
        m_loader.start();
        QVERIFY(loaded.wait(30000));
        QVERIFY(m_loader.isLoaded());
    }

    void machineTypesHaveAnIconAndOthersNone_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("listed");
        QTest::newRow("text") << ".txt" << true;
        QTest::newRow("video") << ".mkv" << true;
        QTest::newRow("document") << ".pdf" << true;
        QTest::newRow("unknown") << ".brontelix-none" << false;
        QTest::newRow("no extension") << "" << false;
        QTest::newRow("upper case") << ".PDF" << false; // the walk passes lower case only
    }
    void machineTypesHaveAnIconAndOthersNone() {
        QFETCH(QString, extension);
        QFETCH(bool, listed);
        const int i = position(extension.toUtf8().constData());
        QCOMPARE(i >= 0, listed);
        if (listed) {
            const QPixmap& image = m_loader.images()->image(i);
            QVERIFY(!image.isNull());
            QCOMPARE(image.deviceIndependentSize().toSize(), QSize(16, 16));
        }
    }

    void everyExtensionOnceInLowerCasePairedWithAnImage() {
        const ExtensionIconList& list = *m_loader.extensions();
        QVERIFY(list.size() > 100);
        QCOMPARE(m_loader.images()->count(), list.size());
        std::set<std::string> seen;
        for (int i = 0; i < list.size(); ++i) {
            const std::string& e = list.entries()[static_cast<std::size_t>(i)];
            QVERIFY2(e.size() > 1 && e[0] == '.', e.c_str());
            QVERIFY2(e.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ*?[.", 1) == std::string::npos,
                     e.c_str());
            QVERIFY2(seen.insert(e).second, e.c_str());
            QCOMPARE(list.find(e), i);
        }
        QCOMPARE(ExtensionOfGlob("*.PDF"), std::string(".pdf"));
        for (const char* other : {"*.tar.gz", "*.[ch]", "*~", "README", "*.", "x.txt"}) {
            QVERIFY2(ExtensionOfGlob(other).empty(), other);
        }
    }

    void theUsersChoicesWin_data() {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QImage>("expected");
        // Their own MIME type for ".csv"; the first installed default application for text.
        QTest::newRow("MIME override")
            << ".csv" << Argb(QIcon::fromTheme("audio-x-generic").pixmap(16, 16));
        QTest::newRow("default application") << ".txt" << Solid(Red);
    }
    void theUsersChoicesWin() {
        QFETCH(QString, extension);
        QFETCH(QImage, expected);
        QVERIFY(!expected.isNull());
        const int i = position(extension.toUtf8().constData());
        QVERIFY(i >= 0);
        QCOMPARE(Argb(m_loader.images()->image(i)), expected);
    }

    void theWindowLoadsOnceAndPaintsThem() {
        const QString root = m_dir.path() + "/tree";
        QDir().mkpath(root);
        Write(root + "/paper.pdf", "%PDF-1.4\n");
        Write(root + "/tool.exe", "\x7f"
                                  "ELF");
        Write(root + "/plain.brontelix-none", "x");
        QVERIFY(Solid(Red).save(root + "/red.ico", "ICO"));
        // Windows programs with icons of their own: the 16 x 16 picture is the one shown.
        BuildPe(false, {{32, 32, 32, 1, SolidDib(32, Blue)}, {16, 16, 32, 2, SolidDib(16, Red)}})
            .save(QFile::encodeName(root + "/red.EXE").toStdString());
        BuildPe(true, {{16, 16, 32, 7, SolidPng(16, Green)}, {32, 32, 32, 8, SolidDib(32, Blue)}})
            .save(QFile::encodeName(root + "/green.exe").toStdString());

        FakeDesktop desktop;
        desktop.mounted.clear();
        TMainForm w({}, desktop.services());
        WindowDriver d(w);
        QSignalSpy loads(&w, &TMainForm::systemIconsLoaded);
        d.editSettings().UseSystemIcon = true;
        // Stopped while the icons load: the search ends then, and nothing is walked after.
        QSignalSpy finished(&w, &TMainForm::searchFinished);
        QSignalSpy walked(&w, &TMainForm::searchStarted);
        d.typeFolder(root);
        d.typeMinSize("0");
        d.pressStartStop();
        d.pressStartStop();
        QCOMPARE(finished.count(), 1);
        QVERIFY(loads.wait(30000));
        QCOMPARE(walked.count(), 0);
        QVERIFY(!d.searching());

        QVERIFY(d.search(root, "0"));
        QCOMPARE(loads.count(), 1);
        QVERIFY(d.settings().SystemIconsLoaded);
        QCOMPARE(d.rowCount(), 6);

        const int pdf = d.rowOf("paper.pdf");
        const int exe = d.rowOf("tool.exe");
        const int none = d.rowOf("plain.brontelix-none");
        const int ico = d.rowOf("red.ico");
        const int redExe = d.rowOf("red.EXE");
        const int greenExe = d.rowOf("green.exe");
        const std::int32_t pdfIcon = d.registeredIconIndex(".pdf");
        QVERIFY(pdfIcon >= 0);
        QCOMPARE(d.fileAt(pdf).IconIndex, pdfIcon);
        QCOMPARE(d.fileAt(none).IconIndex, -1);

        // The class icons, as painted with the setting off.
        d.editSettings().UseSystemIcon = false;
        const QImage classPdf = IconCell(d, pdf);
        const QImage classExe = IconCell(d, exe);
        const QImage classNone = IconCell(d, none);
        // Every program keeps its class icon: their own are shown only with the registered ones.
        QCOMPARE(classExe, ClassCell(d, exe));
        QCOMPARE(IconCell(d, redExe), ClassCell(d, redExe));
        QCOMPARE(IconCell(d, greenExe), ClassCell(d, greenExe));
        d.editSettings().UseSystemIcon = true;
        const QImage systemPdf = IconCell(d, pdf);
        QVERIFY(systemPdf != classPdf);
        QCOMPARE(systemPdf, OnBackground(systemPdf, d.registeredIcon(pdfIcon)));
        // A program shows nothing while its icon is read, then its own icon; one without an
        // icon of its own (a Linux program) nothing at all, not its class's or its type's.
        QVERIFY(classExe != Empty(d, exe));
        QCOMPARE(IconCell(d, exe), Empty(d, exe));
        QCOMPARE(IconCell(d, redExe), Empty(d, redExe));
        QTRY_COMPARE(IconCell(d, redExe).pixel(8, 8), Red);
        QCOMPARE(IconCell(d, redExe),
                 OnBackground(IconCell(d, redExe), QPixmap::fromImage(Solid(Red))));
        QCOMPARE(IconCell(d, exe), Empty(d, exe)); // read before red.EXE, so known by now
        QTRY_COMPARE(IconCell(d, greenExe).pixel(8, 8), Green);
        QCOMPARE(IconCell(d, none), classNone);
        // The icon file's own picture, once it has been read off the GUI thread.
        QTRY_COMPARE(IconCell(d, ico).pixel(8, 8), Red);

        // Neither another search nor turning the setting off and on loads them again.
        QVERIFY(d.search(root, "0"));
        d.editSettings().UseSystemIcon = false;
        QVERIFY(d.search(root, "0"));
        d.editSettings().UseSystemIcon = true;
        QVERIFY(d.search(root, "0"));
        QCOMPARE(loads.count(), 1);
        QCOMPARE(d.fileAt(d.rowOf("paper.pdf")).IconIndex, pdfIcon);
    }
};

int main(int argc, char** argv) {
    const QTemporaryDir home;
    PrepareXdgHome(home.path());
    QApplication app(argc, argv);
    SystemIconsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SystemIconsTest.moc"
