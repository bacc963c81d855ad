// A search run in the window as the user starts it: folder and minimum size typed, Start clicked.
#pragma once

#include "UnitMain.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>

// Whether the search ended within 20 s.
inline bool SearchTo(TMainForm& w, const QString& root, const QString& minSize) {
    QSignalSpy finished(&w, &TMainForm::searchFinished);
    w.ComboBoxPath->setEditText(root);
    w.ComboBoxMinSize->setEditText(minSize);
    w.ButtonStartStop->click();
    return finished.count() > 0 || finished.wait(20000);
}
