// A desktop for window tests: it records every message box, question, notification, reveal,
// open, properties and folder-chooser request with its arguments, answers the questions and the
// folder chooser from queues the test fills, and offers one fixed volume and no tray. The
// window never shows a real dialog or reaches the user's desktop through it.
#pragma once

#include "UnitMain.h"

#include <QByteArray>
#include <QList>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <vector>

class FakeDesktop {
public:
    // A message box or a question as the window put it: "caption: text", and its sign.
    struct Box {
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };

    QList<Box> messages;
    QList<Box> questions;
    QStringList notifications; // "title: text"
    QList<QByteArray> revealed;
    QList<QUrl> opened;
    QList<QByteArray> propertiesAsked;
    QStringList chooserStarts; // the folder each chooser opened at

    // Taken one per question; `answerWhenNoneLeft` (No unless set) when none is left.
    QList<bool> answers;
    bool answerWhenNoneLeft = false;
    // Taken one per folder chooser; a cancel ("") when none is left.
    QStringList chosenFolders;
    // What the desktop's reveal, open and properties report.
    bool revealWorks = true;
    bool openWorks = true;
    bool propertiesWork = true;
    std::vector<MountedVolume> mounted{{"/", "ext4", "/dev/sda1", DriveKind::Fixed}};

    // The texts alone, in order.
    [[nodiscard]] QStringList messageTexts() const { return textsOf(messages); }
    [[nodiscard]] QStringList questionTexts() const { return textsOf(questions); }
    [[nodiscard]] QList<QMessageBox::Icon> questionIcons() const {
        QList<QMessageBox::Icon> icons;
        for (const Box& b : questions) {
            icons << b.icon;
        }
        return icons;
    }

    // Forgets what was recorded and the answers not taken.
    void clear() {
        messages.clear();
        questions.clear();
        notifications.clear();
        revealed.clear();
        opened.clear();
        propertiesAsked.clear();
        chooserStarts.clear();
        answers.clear();
        answerWhenNoneLeft = false;
        chosenFolders.clear();
    }

    // The window's services, all through this desktop. The desktop must outlive the window.
    [[nodiscard]] TMainForm::Services services() {
        TMainForm::Services s;
        s.messageBox = [this](const QString& text, const QString& caption, QMessageBox::Icon icon) {
            messages << Box{caption + ": " + text, icon};
        };
        s.askYesNo = [this](const QString& text, const QString& caption, QMessageBox::Icon icon) {
            questions << Box{caption + ": " + text, icon};
            return answers.isEmpty() ? answerWhenNoneLeft : answers.takeFirst();
        };
        s.reveal = [this](const QByteArray& path, const std::function<void(bool)>& done) {
            revealed << path;
            done(revealWorks);
        };
        s.openUrl = [this](const QUrl& url, const std::function<void(bool)>& done) {
            opened << url;
            done(openWorks);
        };
        s.properties = [this](const QByteArray& path) {
            propertiesAsked << path;
            return propertiesWork;
        };
        s.volumes = [this] { return mounted; };
        s.notify = [this](const QString& title, const QString& text) {
            notifications << title + ": " + text;
        };
        s.chooseFolder = [this](QWidget*, const QString& start) {
            chooserStarts << start;
            return chosenFolders.isEmpty() ? QString() : chosenFolders.takeFirst();
        };
        s.trayAvailable = false;
        return s;
    }

private:
    static QStringList textsOf(const QList<Box>& boxes) {
        QStringList texts;
        for (const Box& b : boxes) {
            texts << b.text;
        }
        return texts;
    }
};
