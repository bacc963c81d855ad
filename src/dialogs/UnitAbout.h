#pragma once
// The About box: the program's version with its build number, the developer and contact lines,
// Website (the default button) and Close (Escape). GUI thread only.

#include <QDialog>
#include <QUrl>
#include <functional>

class QLabel;
class QPushButton;

class TAboutForm : public QDialog {
public:
    // `openUrl` hands the website's address to the user's browser.
    TAboutForm(int lang, const QString& websiteAddress, std::function<void(const QUrl&)> openUrl,
               QWidget* parent = nullptr);

    QLabel* LabelVersion = nullptr;
    QLabel* LabelDeveloper = nullptr;
    QLabel* LabelInfo = nullptr;
    QPushButton* ButtonWebsite = nullptr;
    QPushButton* ButtonClose = nullptr;

    void ButtonWebsiteClick();

    // "Brontelix 1.2.0 (build 261)".
    [[nodiscard]] static QString VersionText(const QString& version, int build);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Centred on the screen it opens on, not over the window.
    void showEvent(QShowEvent* event) override;

private:
    QString m_websiteAddress;
    std::function<void(const QUrl&)> m_openUrl;
};
