#pragma once
// Qt's own texts (the standard buttons of message boxes, button boxes and file dialogs, the
// menus of text boxes) in the program's language. GUI thread only.

// Installs on the application the translation of Qt's texts into `lang`, in place of the one
// installed before: Qt's own translation where the system has one, and for the standard
// buttons that it leaves out (all of them in Belarusian, which Qt does not translate) the
// language table's rows. English installs none.
void UseQtTranslation(int lang);
