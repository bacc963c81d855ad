/*
 * Serves the program's interface texts in six languages from one flat array of string literals,
 * and maps a locale name to one of those languages. Most lookups are row-major: a row constant and
 * a language index give the entry row × LanguageCount + language, read through Entry.
 * ValidLanguage first forces the language into range, with English as the fallback. Three helpers
 * read the same array in other ways: StyleName reads a language-major block of three names per
 * language, UnitSuffix clamps a power of 1024 onto five suffix rows, and PeriodName cuts one line
 * out of a multi-line row. LanguageFromCode reduces a locale name to its lower-cased language code
 * and matches it against six codes, and DefaultLanguage turns a failed match into English. Nothing
 * here is mutable and every text returned is a view into static storage, so no call order has to
 * be kept.
 */
#include "LanguageTable.h"

#include <cstddef>
#include <iterator>
#include <string>

namespace {

// Row by row, six languages per row in index order: English, Russian, German, Ukrainian,
// Belarusian, Polish. Rows 53..55 are the exception: they hold the three style names of
// each language in turn (read them through StyleName()).
// The Ukrainian and Belarusian unit suffixes deliberately use the Latin "i" between
// Cyrillic letters; that is how they have always been shown, so keep them.
constexpr const char* kTable[] = {
    // 0 RowReady
    "Ready",
    "Готов",
    "Bereit",
    "Готовий",
    "Гатовы",
    "Gotowy",
    // 1 RowSearching
    "Search...",
    "Поиск...",
    "Suche...",
    "Пошук...",
    "Пошук...",
    "Wyszukiwanie...",
    // 2 RowFiles
    "Files: ",
    "Файлов: ",
    "Dateien: ",
    "Файлів: ",
    "Файлаў: ",
    "Plików: ",
    // 3 RowTotalSize
    "Total size: ",
    "Общий размер: ",
    "Gesamtgröße: ",
    "Загальний розмір: ",
    "Агульны памер: ",
    "Łączny rozmiar: ",
    // 4 RowPathForSearch
    "Path for search:",
    "Путь для поиска:",
    "Suchpfad:",
    "Шлях для пошуку:",
    "Шлях для пошуку:",
    "Ścieżka wyszukiwania:",
    // 5 RowMinimumSize
    "Minimum size of file:",
    "Минимальный размер файла:",
    "Minimale Dateigröße:",
    "Мінімальний розмір файлу:",
    "Мінімальны памер файла:",
    "Minimalny rozmiar pliku:",
    // 6 RowSearchInSubfolders
    "Search in subfolders",
    "Искать в подпапках",
    "In Unterordnern suchen",
    "Шукати в підпапках",
    "Шукаць у падтэчках",
    "Szukaj w podfolderach",
    // 7 RowAutoscrollList
    "Autoscroll list",
    "Автопрокрутка списка",
    "Liste automatisch scrollen",
    "Автопрокручування списку",
    "Аўтапракрутка спісу",
    "Przewijaj listę automatycznie",
    // 8 RowShowFullPath
    "Show full path",
    "Показывать полный путь",
    "Vollständigen Pfad anzeigen",
    "Показувати повний шлях",
    "Паказваць поўны шлях",
    "Pokazuj pełną ścieżkę",
    // 9 RowShowSize
    "Show size",
    "Показывать размер",
    "Größe anzeigen",
    "Показувати розмір",
    "Паказваць памер",
    "Pokazuj rozmiar",
    // 10 RowAnalysis
    "Analysis of consequences of deletion",
    "Анализ последствий удаления",
    "Folgen des Löschens analysieren",
    "Аналіз наслідків видалення",
    "Аналіз наступстваў выдалення",
    "Analiza skutków usunięcia",
    // 11 RowPeriods
    "Today\nYesterday\nThis week\nThis month\nThis year\nEarlier",
    "Сегодня\nВчера\nНа этой неделе\nВ этом месяце\nВ этом году\nРанее",
    "Heute\nGestern\nDiese Woche\nDiesen Monat\nDieses Jahr\nFrüher",
    "Сьогодні\nВчора\nЦього тижня\nЦього місяця\nЦього року\nРаніше",
    "Сёння\nУчора\nНа гэтым тыдні\nУ гэтым месяцы\nУ гэтым годзе\nРаней",
    "Dzisiaj\nWczoraj\nW tym tygodniu\nW tym miesiącu\nW tym roku\nWcześniej",
    // 12 RowPageBasic
    "Basic",
    "Основные",
    "Allgemein",
    "Основні",
    "Асноўныя",
    "Podstawowe",
    // 13 RowPageExtra
    "Extra",
    "Дополнительно",
    "Extra",
    "Додатково",
    "Дадаткова",
    "Dodatkowe",
    // 14 RowDetails
    "Details",
    "Подробности",
    "Details",
    "Подробиці",
    "Падрабязнасці",
    "Szczegóły",
    // 15 RowSize
    "Size:",
    "Размер:",
    "Größe:",
    "Розмір:",
    "Памер:",
    "Rozmiar:",
    // 16 RowCreated
    "Created:",
    "Создан:",
    "Erstellt:",
    "Створено:",
    "Створаны:",
    "Utworzono:",
    // 17 RowModified
    "Modified:",
    "Изменён:",
    "Geändert:",
    "Змінено:",
    "Зменены:",
    "Zmodyfikowano:",
    // 18 RowAccessed
    "Accessed:",
    "Открыт:",
    "Letzter Zugriff:",
    "Відкрито:",
    "Адкрыты:",
    "Ostatni dostęp:",
    // 19 RowAttributes
    "Attributes",
    "Атрибуты",
    "Attribute",
    "Атрибути",
    "Атрыбуты",
    "Atrybuty",
    // 20 RowReadOnly
    "Read only",
    "Только чтение",
    "Schreibgeschützt",
    "Лише читання",
    "Толькі чытанне",
    "Tylko do odczytu",
    // 21 RowHidden
    "Hidden",
    "Скрытый",
    "Versteckt",
    "Прихований",
    "Схаваны",
    "Ukryty",
    // 22 RowArchival
    "Archival",
    "Архивный",
    "Archiv",
    "Архівний",
    "Архіўны",
    "Archiwalny",
    // 23 RowSystem
    "System",
    "Системный",
    "System",
    "Системний",
    "Сістэмны",
    "Systemowy",
    // 24 RowStartSearch
    "Start search",
    "Начать поиск",
    "Suche starten",
    "Почати пошук",
    "Пачаць пошук",
    "Szukaj",
    // 25 RowStopSearch
    "Stop search",
    "Остановить поиск",
    "Suche abbrechen",
    "Зупинити пошук",
    "Спыніць пошук",
    "Zatrzymaj",
    // Menu captions. Accelerators are unique within each menu level:
    // the bar (26, 31, 39), the control menu (27..30), the sort menu (32..38)
    // and the help menu (40..42).
    // 26 RowMenuControl
    "&Control",
    "&Управление",
    "&Programm",
    "&Керування",
    "&Кіраванне",
    "&Program",
    // 27 RowMenuExport
    "&Export list...",
    "&Экспорт списка...",
    "&Liste exportieren...",
    "&Експорт списку...",
    "&Экспарт спісу...",
    "&Eksportuj listę...",
    // 28 RowMenuLanguage
    "&Language",
    "&Язык",
    "&Sprache",
    "&Мова",
    "&Мова",
    "&Język",
    // 29 RowMenuSettings
    "&Settings...",
    "&Настройки...",
    "&Einstellungen...",
    "&Налаштування...",
    "&Налады...",
    "&Ustawienia...",
    // 30 RowMenuExit
    "E&xit",
    "В&ыход",
    "&Beenden",
    "В&ихід",
    "В&ыхад",
    "&Zakończ",
    // 31 RowMenuSortBy
    "&Sort by",
    "Со&ртировка",
    "&Sortieren nach",
    "&Сортування",
    "&Сартаванне",
    "&Sortuj według",
    // 32 RowMenuFileSize
    "Si&ze",
    "&Размер",
    "&Größe",
    "&Розмір",
    "&Памер",
    "&Rozmiar",
    // 33 RowMenuCreationDate
    "Date &created",
    "Дата &создания",
    "&Erstellungsdatum",
    "Дата &створення",
    "Дата &стварэння",
    "Data &utworzenia",
    // 34 RowMenuLastAccessDate
    "Date acce&ssed",
    "Дата &открытия",
    "&Zugriffsdatum",
    "Дата &відкриття",
    "Дата &адкрыцця",
    "Data ostatniego &dostępu",
    // 35 RowMenuLastWriteDate
    "Date &modified",
    "Дата &изменения",
    "&Änderungsdatum",
    "Дата з&міни",
    "Дата &змены",
    "Data &modyfikacji",
    // 36 RowMenuFileType
    "&Type",
    "&Тип",
    "&Typ",
    "&Тип",
    "&Тып",
    "&Typ",
    // 37 RowMenuAscending
    "&Ascending",
    "По &возрастанию",
    "&Aufsteigend",
    "За &зростанням",
    "Па ўз&растанні",
    "R&osnąco",
    // 38 RowMenuDescending
    "&Descending",
    "По &убыванию",
    "A&bsteigend",
    "За сп&аданням",
    "Па спада&нні",
    "Mal&ejąco",
    // 39 RowMenuHelp
    "&Help",
    "&Справка",
    "&Hilfe",
    "&Довідка",
    "&Даведка",
    "Pomo&c",
    // 40 RowMenuHelpOnline
    "Help &Online",
    "Справка в &Интернете",
    "&Online-Hilfe",
    "&Онлайн-довідка",
    "&Анлайн-даведка",
    "&Pomoc online",
    // 41 RowMenuCheckUpdate
    "Check &update",
    "Проверить о&бновления",
    "Nach &Updates suchen",
    "Перевірити о&новлення",
    "Праверыць а&бнаўленні",
    "Sprawdź &aktualizacje",
    // 42 RowMenuAbout
    "&About Brontelix",
    "&О программе Brontelix",
    "&Über Brontelix",
    "&Про програму Brontelix",
    "&Пра праграму Brontelix",
    "&O programie Brontelix",
    // 43 RowSettingsTitle
    "Settings",
    "Настройки",
    "Einstellungen",
    "Налаштування",
    "Налады",
    "Ustawienia",
    // 44 RowSettingsBasic
    "Basic",
    "Основные",
    "Allgemein",
    "Основні",
    "Асноўныя",
    "Podstawowe",
    // 45 RowUseSystemIcon
    "Use the icons in the system registered",
    "Использовать значки, зарегистрированные в системе",
    "Im System registrierte Symbole verwenden",
    "Використовувати значки, зареєстровані в системі",
    "Выкарыстоўваць значкі, зарэгістраваныя ў сістэме",
    "Używaj ikon zarejestrowanych w systemie",
    // 46 RowShowIconInTray
    "Show icon in the tray",
    "Показывать значок в области уведомлений",
    "Symbol im Infobereich anzeigen",
    "Показувати значок в області сповіщень",
    "Паказваць значок у вобласці апавяшчэнняў",
    "Pokazuj ikonę w zasobniku systemowym",
    // 47 RowAnimationIcon
    "Icon animation while searching",
    "Анимация значка во время поиска",
    "Symbol während der Suche animieren",
    "Анімація значка під час пошуку",
    "Анімацыя значка падчас пошуку",
    "Animuj ikonę podczas wyszukiwania",
    // 48 RowMinimizeToTray
    "Minimize to tray",
    "Сворачивать в область уведомлений",
    "In den Infobereich minimieren",
    "Згортати в область сповіщень",
    "Згортваць у вобласць апавяшчэнняў",
    "Minimalizuj do zasobnika systemowego",
    // 49 RowExplorerIntegration
    "Integration into the Windows Explorer context menu *",
    "Интеграция в контекстное меню Проводника Windows *",
    "Integration in das Kontextmenü des Windows-Explorers *",
    "Інтеграція в контекстне меню Провідника Windows *",
    "Інтэграцыя ў кантэкстнае меню Правадніка Windows *",
    "Integracja z menu kontekstowym Eksploratora Windows *",
    // 50 RowActivate
    "Activate",
    "Включить",
    "Aktivieren",
    "Увімкнути",
    "Уключыць",
    "Włącz",
    // 51 RowDeactivate
    "Deactivate",
    "Отключить",
    "Deaktivieren",
    "Вимкнути",
    "Адключыць",
    "Wyłącz",
    // 52 RowStyleHotSettings
    "Style hot settings:",
    "Стиль быстрых настроек:",
    "Stil der Schnelleinstellungen:",
    "Стиль швидких налаштувань:",
    "Стыль хуткіх налад:",
    "Styl szybkich ustawień:",
    // 53..55 RowStyleBlock: tabs, buttons, flat buttons for each language in turn.
    "Tabs",
    "Buttons",
    "Flat buttons",
    "Вкладки",
    "Кнопки",
    "Плоские кнопки",
    "Laschen",
    "Schaltflächen",
    "Flache Knöpfe",
    "Вкладки",
    "Кнопки",
    "Плоскі кнопки",
    "Укладкі",
    "Кнопкі",
    "Плоскія кнопкі",
    "Zakładki",
    "Przyciski",
    "Płaskie przyciski",
    // 56 RowAdminRequired
    "* - administrator privileges are required",
    "* - требуются права администратора",
    "* - Administratorrechte erforderlich",
    "* - потрібні права адміністратора",
    "* - патрабуюцца правы адміністратара",
    "* - wymagane uprawnienia administratora",
    // 57 RowExportTitle
    "Export",
    "Экспорт",
    "Exportieren",
    "Експорт",
    "Экспарт",
    "Eksport",
    // 58 RowPathForExport
    "Path for export:",
    "Путь для экспорта:",
    "Exportpfad:",
    "Шлях для експорту:",
    "Шлях для экспарту:",
    "Ścieżka eksportu:",
    // 59 RowBrowse
    "Browse...",
    "Обзор...",
    "Durchsuchen...",
    "Огляд...",
    "Агляд...",
    "Przeglądaj...",
    // 60 RowExportOptions
    "Export options",
    "Параметры экспорта",
    "Exportoptionen",
    "Параметри експорту",
    "Параметры экспарту",
    "Opcje eksportu",
    // 61 RowFileFormat
    "File format:",
    "Формат файла:",
    "Dateiformat:",
    "Формат файлу:",
    "Фармат файла:",
    "Format pliku:",
    // 62 RowCharacterEncoding
    "Character encoding:",
    "Кодировка:",
    "Zeichenkodierung:",
    "Кодування:",
    "Кадоўка:",
    "Kodowanie znaków:",
    // 63 RowOutputFullPath
    "Output a full path",
    "Выводить полный путь",
    "Vollständigen Pfad ausgeben",
    "Виводити повний шлях",
    "Выводзіць поўны шлях",
    "Zapisuj pełną ścieżkę",
    // 64 RowAllSizesInMiB
    "All sizes displayed in MiB",
    "Выводить все размеры в МиБ",
    "Alle Größen in MiB ausgeben",
    "Виводити всі розміри в МіБ",
    "Выводзіць усе памеры ў МіБ",
    "Zapisuj wszystkie rozmiary w MiB",
    // 65 RowTextFileFilter: the part after "|" is the file dialog's pattern.
    "Text file (*.txt)|*.txt",
    "Текстовый файл (*.txt)|*.txt",
    "Textdatei (*.txt)|*.txt",
    "Текстовий файл (*.txt)|*.txt",
    "Тэкставы файл (*.txt)|*.txt",
    "Plik tekstowy (*.txt)|*.txt",
    // 66 RowHypertextFileFilter
    "Hypertext file (*.htm)|*.htm",
    "Гипертекстовый файл (*.htm)|*.htm",
    "Hypertextdatei (*.htm)|*.htm",
    "Гіпертекстовий файл (*.htm)|*.htm",
    "Гіпертэкставы файл (*.htm)|*.htm",
    "Plik hipertekstowy (*.htm)|*.htm",
    // 67 RowListOfFoundFiles
    "List of found files",
    "Список найденных файлов",
    "Liste der gefundenen Dateien",
    "Список знайдених файлів",
    "Спіс знойдзеных файлаў",
    "Lista znalezionych plików",
    // 68 RowExportTextTitle: the first line of a text export, line end included.
    "List of files found by Brontelix\r\n",
    "Список файлов, найденных программой Brontelix\r\n",
    "Von Brontelix gefundene Dateien\r\n",
    "Список файлів, знайдених програмою Brontelix\r\n",
    "Спіс файлаў, знойдзеных праграмай Brontelix\r\n",
    "Lista plików znalezionych przez Brontelix\r\n",
    // 69 RowExportHtmlTitle
    "List of files found by Brontelix",
    "Список файлов, найденных программой Brontelix",
    "Von Brontelix gefundene Dateien",
    "Список файлів, знайдених програмою Brontelix",
    "Спіс файлаў, знойдзеных праграмай Brontelix",
    "Lista plików znalezionych przez Brontelix",
    // 70 RowDateOfSearch
    "Date of search:",
    "Дата поиска:",
    "Suchdatum:",
    "Дата пошуку:",
    "Дата пошуку:",
    "Data wyszukiwania:",
    // 71 RowTotalFileSize
    "Total file size: ",
    "Общий размер файлов: ",
    "Gesamtgröße der Dateien: ",
    "Загальний розмір файлів: ",
    "Агульны памер файлаў: ",
    "Łączny rozmiar plików: ",
    // 72 RowWebsiteBlurb: follows the website address and " - ", hence the small initial.
    "recent updates, a description of the functions, feedback.",
    "последние обновления, описание функций, обратная связь.",
    "aktuelle Updates, Beschreibung der Funktionen, Feedback.",
    "останні оновлення, опис функцій, зворотний зв’язок.",
    "апошнія абнаўленні, апісанне функцый, зваротная сувязь.",
    "najnowsze aktualizacje, opis funkcji, kontakt.",
    // 73 RowColumnFullPath
    "Full path",
    "Полный путь",
    "Vollständiger Pfad",
    "Повний шлях",
    "Поўны шлях",
    "Pełna ścieżka",
    // 74 RowColumnFilename
    "Filename",
    "Имя файла",
    "Dateiname",
    "Ім’я файлу",
    "Імя файла",
    "Nazwa pliku",
    // 75 RowColumnSize
    "Size",
    "Размер",
    "Größe",
    "Розмір",
    "Памер",
    "Rozmiar",
    // 76 RowColumnCreationDate
    "Creation date",
    "Дата создания",
    "Erstellungsdatum",
    "Дата створення",
    "Дата стварэння",
    "Data utworzenia",
    // 77 RowProductWebsite
    "Product website Brontelix",
    "Сайт программы Brontelix",
    "Brontelix-Website",
    "Сайт програми Brontelix",
    "Сайт праграмы Brontelix",
    "Strona internetowa programu Brontelix",
    // 78..82 RowUnitBytes: suffixes for powers of 1024.
    " B",
    " Б",
    " B",
    " Б",
    " Б",
    " B",
    // 79
    " KiB",
    " КиБ",
    " KiB",
    " КiБ",
    " КiБ",
    " KiB",
    // 80
    " MiB",
    " МиБ",
    " MiB",
    " МiБ",
    " МiБ",
    " MiB",
    // 81
    " GiB",
    " ГиБ",
    " GiB",
    " ГiБ",
    " ГiБ",
    " GiB",
    // 82
    " TiB",
    " ТиБ",
    " TiB",
    " ТiБ",
    " ТiБ",
    " TiB",
    // 83 RowAboutTitle
    "About Brontelix",
    "О программе Brontelix",
    "Über Brontelix",
    "Про програму Brontelix",
    "Пра праграму Brontelix",
    "O programie Brontelix",
    // 84 RowAboutCredit
    "© 2026 The Brontelix developers",
    "© 2026 Разработчики Brontelix",
    "© 2026 Die Entwickler von Brontelix",
    "© 2026 Розробники Brontelix",
    "© 2026 Распрацоўшчыкі Brontelix",
    "© 2026 Twórcy programu Brontelix",
    // 85 RowAboutContact
    "E-mail for communication: support@brontelix.org\nThanks for use of this free program.",
    "Электронная почта для связи: support@brontelix.org\n"
    "Спасибо, что пользуетесь этой бесплатной программой.",
    "E-Mail-Kontakt: support@brontelix.org\n"
    "Vielen Dank, dass Sie dieses kostenlose Programm verwenden.",
    "Електронна пошта для зв’язку: support@brontelix.org\n"
    "Дякуємо, що користуєтеся цією безкоштовною програмою.",
    "Электронная пошта для сувязі: support@brontelix.org\n"
    "Дзякуем, што карыстаецеся гэтай бясплатнай праграмай.",
    "Kontakt e-mail: support@brontelix.org\n"
    "Dziękujemy za korzystanie z tego bezpłatnego programu.",
    // 86 RowWebsite
    "Website",
    "Сайт",
    "Website",
    "Сайт",
    "Сайт",
    "Strona WWW",
    // 87 RowClose
    "Close",
    "Закрыть",
    "OK",
    "Закрити",
    "Закрыць",
    "OK",
    // 88 RowUpdateDrives
    "Update drives",
    "Обновить список дисков",
    "Laufwerke aktualisieren",
    "Оновити список дисків",
    "Абнавіць спіс дыскаў",
    "Odśwież listę dysków",
    // 89 RowDeletionLegend
    "Deletion:\nRed - not allowed\nOrange - not highly recommended\nBlue - not recommended\n"
    "Green - safe",
    "Удаление:\nКрасный - недопустимо\nОранжевый - крайне не рекомендуется\n"
    "Синий - не рекомендуется\nЗелёный - безопасно",
    "Löschen:\nRot - nicht zulässig\nOrange - dringend abgeraten\nBlau - nicht empfohlen\n"
    "Grün - unbedenklich",
    "Видалення:\nЧервоний - неприпустимо\nПомаранчевий - вкрай не рекомендується\n"
    "Синій - не рекомендується\nЗелений - безпечно",
    "Выдаленне:\nЧырвоны - недапушчальна\nАранжавы - вельмі не рэкамендуецца\n"
    "Сіні - не рэкамендуецца\nЗялёны - бяспечна",
    "Usuwanie:\nCzerwony - niedozwolone\nPomarańczowy - zdecydowanie odradzane\n"
    "Niebieski - niezalecane\nZielony - bezpieczne",
    // 90 RowError
    "Error",
    "Ошибка",
    "Fehler",
    "Помилка",
    "Памылка",
    "Błąd",
    // 91 RowInformation
    "Information",
    "Информация",
    "Hinweis",
    "Інформація",
    "Інфармацыя",
    "Informacja",
    // 92 RowWarning
    "Warning",
    "Предупреждение",
    "Warnung",
    "Попередження",
    "Папярэджанне",
    "Ostrzeżenie",
    // 93 RowNoExtension
    "Selected file has no extension",
    "У выбранного файла нет расширения",
    "Die ausgewählte Datei hat keine Dateierweiterung",
    "Вибраний файл не має розширення",
    "Выбраны файл не мае пашырэння",
    "Wybrany plik nie ma rozszerzenia",
    // 94 RowExportCompleted
    "Export is completed",
    "Экспорт завершён",
    "Export abgeschlossen",
    "Експорт завершено",
    "Экспарт завершаны",
    "Eksport zakończony",
    // 95 RowFileNotCreated
    "File could not be created",
    "Не удалось создать файл",
    "Die Datei konnte nicht erstellt werden",
    "Не вдалося створити файл",
    "Не ўдалося стварыць файл",
    "Nie udało się utworzyć pliku",
    // 96 RowInvalidData
    "Invalid data",
    "Некорректные данные",
    "Ungültige Daten",
    "Некоректні дані",
    "Некарэктныя даныя",
    "Nieprawidłowe dane",
    // 97 RowErrorSorting
    "Error sorting",
    "Ошибка сортировки",
    "Fehler beim Sortieren",
    "Помилка сортування",
    "Памылка сартавання",
    "Błąd sortowania",
    // 98 RowNoRegistryAccess
    "No access to registry",
    "Нет доступа к реестру",
    "Kein Zugriff auf die Registrierung",
    "Немає доступу до реєстру",
    "Няма доступу да рэестра",
    "Brak dostępu do rejestru",
    // 99 RowNoRegistryOrDeactivated
    "No access to registry or function is already deactivated",
    "Нет доступа к реестру или функция уже отключена",
    "Kein Zugriff auf die Registrierung oder die Funktion ist bereits deaktiviert",
    "Немає доступу до реєстру або функцію вже вимкнено",
    "Няма доступу да рэестра або функцыя ўжо адключана",
    "Brak dostępu do rejestru lub funkcja jest już wyłączona",
    // 100 RowResetComplete
    "Reset for current user complete",
    "Настройки текущего пользователя сброшены",
    "Einstellungen des aktuellen Benutzers wurden zurückgesetzt",
    "Налаштування поточного користувача скинуто",
    "Налады бягучага карыстальніка скінуты",
    "Zresetowano ustawienia bieżącego użytkownika",
    // 101 RowSettingsLoadingError
    "Settings loading error. Recommended to reinstall the program. Stability is not guaranteed. "
    "Continue?",
    "Ошибка загрузки настроек. Рекомендуется переустановить программу. "
    "Стабильная работа не гарантируется. Продолжить?",
    "Fehler beim Laden der Einstellungen. Es wird empfohlen, das Programm neu zu installieren. "
    "Ein stabiler Betrieb ist nicht gewährleistet. Fortfahren?",
    "Помилка завантаження налаштувань. Рекомендується перевстановити програму. "
    "Стабільна робота не гарантується. Продовжити?",
    "Памылка загрузкі налад. Рэкамендуецца пераўсталяваць праграму. "
    "Стабільная праца не гарантуецца. Працягнуць?",
    "Błąd wczytywania ustawień. Zalecana jest ponowna instalacja programu. "
    "Stabilne działanie nie jest gwarantowane. Kontynuować?",
    // 102 RowExplorerWarning
    "This function works correctly in Windows 7 and later. Administrator privileges are required. "
    "Continue?",
    "Эта функция корректно работает в Windows 7 и более поздних версиях. "
    "Требуются права администратора. Продолжить?",
    "Diese Funktion setzt Windows 7 oder neuer voraus. Administratorrechte sind erforderlich. "
    "Fortfahren?",
    "Ця функція коректно працює в Windows 7 і новіших версіях. "
    "Потрібні права адміністратора. Продовжити?",
    "Гэтая функцыя карэктна працуе ў Windows 7 і навейшых версіях. "
    "Патрабуюцца правы адміністратара. Працягнуць?",
    "Ta funkcja działa poprawnie w systemie Windows 7 i nowszych. "
    "Wymagane są uprawnienia administratora. Kontynuować?",
    // 103 RowFunctionActivated
    "Function is activated",
    "Функция включена",
    "Funktion ist aktiviert",
    "Функцію ввімкнено",
    "Функцыя ўключана",
    "Funkcja została włączona",
    // 104 RowFunctionDeactivated
    "Function is deactivated",
    "Функция отключена",
    "Funktion ist deaktiviert",
    "Функцію вимкнено",
    "Функцыя адключана",
    "Funkcja została wyłączona",
    // 105 RowSuccess
    "Success",
    "Успешно",
    "Erfolg",
    "Успішно",
    "Паспяхова",
    "Sukces",
    // 106 RowSearchCompleted
    "Search completed",
    "Поиск завершён",
    "Suche abgeschlossen",
    "Пошук завершено",
    "Пошук завершаны",
    "Wyszukiwanie zakończone",
    // 107 RowFound and 108 RowFilesTotalSize frame the count: 107 + count + 108 + size.
    // The other languages put the count after a label so that no plural form is needed;
    // their row 108 starts with a bare blank instead of the word "files".
    "Found ",
    "Найдено файлов: ",
    "Gefundene Dateien: ",
    "Знайдено файлів: ",
    "Знойдзена файлаў: ",
    "Znaleziono plików: ",
    // 108 RowFilesTotalSize
    " files\nTotal size: ",
    " \nОбщий размер: ",
    " \nGesamtgröße: ",
    " \nЗагальний розмір: ",
    " \nАгульны памер: ",
    " \nŁączny rozmiar: ",
    // 109 RowStatusBytes: same texts as row 78.
    " B",
    " Б",
    " B",
    " Б",
    " Б",
    " B",
    // 110 RowStatusMiB: same texts as row 80.
    " MiB",
    " МиБ",
    " MiB",
    " МiБ",
    " МiБ",
    " MiB",
    // 111 RowSearchWithBrontelix
    "&Search with Brontelix",
    "&Искать с помощью Brontelix",
    "Mit Brontelix &durchsuchen",
    "&Шукати за допомогою Brontelix",
    "&Шукаць з дапамогай Brontelix",
    "&Szukaj za pomocą Brontelix",
    // 112 RowCannotOpenFolder
    "Cannot open the folder: ",
    "Не удаётся открыть папку: ",
    "Der Ordner kann nicht geöffnet werden: ",
    "Не вдається відкрити папку: ",
    "Не ўдаецца адкрыць тэчку: ",
    "Nie można otworzyć folderu: ",
    // 113 RowUnreadableFolders
    "Folders that could not be read: ",
    "Папки, которые не удалось прочитать: ",
    "Ordner, die nicht gelesen werden konnten: ",
    "Папки, які не вдалося прочитати: ",
    "Тэчкі, якія не ўдалося прачытаць: ",
    "Foldery, których nie udało się odczytać: ",
    // 114 RowFileGone
    "The file no longer exists",
    "Файл больше не существует",
    "Die Datei existiert nicht mehr",
    "Файл більше не існує",
    "Файл больш не існуе",
    "Plik już nie istnieje",
    // 115 RowCannotShowFile
    "Could not show the file in a file manager: ",
    "Не удалось показать файл в файловом менеджере: ",
    "Die Datei konnte in keinem Dateimanager angezeigt werden: ",
    "Не вдалося показати файл у файловому менеджері: ",
    "Не ўдалося паказаць файл у файлавым менеджары: ",
    "Nie udało się pokazać pliku w menedżerze plików: ",
    // 116 RowCannotOpenFile
    "Could not open the file: ",
    "Не удалось открыть файл: ",
    "Die Datei konnte nicht geöffnet werden: ",
    "Не вдалося відкрити файл: ",
    "Не ўдалося адкрыць файл: ",
    "Nie udało się otworzyć pliku: ",
    // 117 RowCannotOpenAddress
    "Could not open the address: ",
    "Не удалось открыть адрес: ",
    "Die Adresse konnte nicht geöffnet werden: ",
    "Не вдалося відкрити адресу: ",
    "Не ўдалося адкрыць адрас: ",
    "Nie udało się otworzyć adresu: ",
    // 118 RowAttributesNone
    "none",
    "нет",
    "keine",
    "немає",
    "няма",
    "brak",
    // 119 RowMenuShowInFolder
    "&Show in folder",
    "Показать в &папке",
    "Im &Ordner anzeigen",
    "Показати в &папці",
    "Паказаць у &тэчцы",
    "Pokaż w &folderze",
    // 120 RowMenuOpen
    "&Open",
    "&Открыть",
    "Ö&ffnen",
    "&Відкрити",
    "&Адкрыць",
    "&Otwórz",
    // 121 RowMenuProperties
    "&Properties",
    "&Свойства",
    "&Eigenschaften",
    "В&ластивості",
    "&Уласцівасці",
    "&Właściwości",
    // 122 RowMenuCopyFullPath
    "Copy &full path",
    "Копировать полный п&уть",
    "Vollständigen &Pfad kopieren",
    "Копіювати повний &шлях",
    "Капіяваць поўны &шлях",
    "Kopiuj pełną ś&cieżkę",
    // 123 RowMenuCopyName
    "Copy &name",
    "Копировать &имя",
    "&Namen kopieren",
    "Копіювати &ім’я",
    "Капіяваць &імя",
    "Kopiuj &nazwę",
    // 124 RowAndMore
    "and %1 more",
    "и ещё %1",
    "und %1 weitere",
    "і ще %1",
    "і яшчэ %1",
    "i jeszcze %1",
    // 125 RowTrayShow
    "&Show",
    "&Показать",
    "&Anzeigen",
    "&Показати",
    "&Паказаць",
    "&Pokaż",
    // 126 RowFileManagerIntegration
    "Integration into the file manager's folder menu",
    "Интеграция в меню папок файлового менеджера",
    "Integration in das Ordnermenü des Dateimanagers",
    "Інтеграція в меню тек файлового менеджера",
    "Інтэграцыя ў меню тэчак файлавага менеджара",
    "Integracja z menu folderów menedżera plików",
    // 127 RowFileManagerQuestion
    "This adds an entry to the folder menus of Dolphin, Nautilus, Nemo, Caja and Thunar, for your "
    "user only. Continue?",
    "Будет добавлен пункт в меню папок Dolphin, Nautilus, Nemo, Caja и Thunar, только для вашего "
    "пользователя. Продолжить?",
    "Dies fügt den Ordnermenüs von Dolphin, Nautilus, Nemo, Caja und Thunar einen Eintrag hinzu, "
    "nur für Ihren Benutzer. Fortfahren?",
    "Буде додано пункт до меню тек Dolphin, Nautilus, Nemo, Caja і Thunar, лише для вашого "
    "користувача. Продовжити?",
    "Будзе дададзены пункт у меню тэчак Dolphin, Nautilus, Nemo, Caja і Thunar, толькі для вашага "
    "карыстальніка. Працягнуць?",
    "Do menu folderów w Dolphin, Nautilus, Nemo, Caja i Thunar zostanie dodana pozycja, tylko dla "
    "Twojego użytkownika. Kontynuować?",
    // 128 RowFileManagerWriteFailed
    "Could not write the folder-menu entry: ",
    "Не удалось записать пункт меню папок: ",
    "Der Ordnermenü-Eintrag konnte nicht geschrieben werden: ",
    "Не вдалося записати пункт меню тек: ",
    "Не ўдалося запісаць пункт меню тэчак: ",
    "Nie udało się zapisać pozycji menu folderów: ",
    // 129 RowFileManagerNotRemoved
    "The folder-menu entries could not be removed, or they were not there",
    "Не удалось удалить пункты меню папок, или их не было",
    "Die Ordnermenü-Einträge konnten nicht entfernt werden oder waren nicht vorhanden",
    "Не вдалося видалити пункти меню тек, або їх не було",
    "Не ўдалося выдаліць пункты меню тэчак, або іх не было",
    "Nie udało się usunąć pozycji menu folderów lub ich nie było",
    // 130 RowMenuMoveToTrash
    "Move to trash",
    "Переместить в корзину",
    "In den Papierkorb verschieben",
    "Перемістити до кошика",
    "Перамясціць у кошык",
    "Przenieś do kosza",
    // 131 RowTrashConfirm
    "Move these files to the trash?",
    "Переместить эти файлы в корзину?",
    "Diese Dateien in den Papierkorb verschieben?",
    "Перемістити ці файли до кошика?",
    "Перамясціць гэтыя файлы ў кошык?",
    "Przenieść te pliki do kosza?",
    // 132 RowTrashRiskWarning
    "Warning: removing these files may break the system or a program. Move them to the trash "
    "anyway?",
    "Внимание: удаление этих файлов может нарушить работу системы или программы. Всё равно "
    "переместить их в корзину?",
    "Achtung: Das Entfernen dieser Dateien kann das System oder ein Programm beschädigen. Trotzdem "
    "in den Papierkorb verschieben?",
    "Увага: видалення цих файлів може порушити роботу системи або програми. Усе одно перемістити "
    "їх до кошика?",
    "Увага: выдаленне гэтых файлаў можа парушыць працу сістэмы або праграмы. Усё роўна перамясціць "
    "іх у кошык?",
    "Uwaga: usunięcie tych plików może uszkodzić system lub program. Mimo to przenieść je do "
    "kosza?",
    // 133 RowTrashFileChanged
    "This file was changed or replaced after the search and was not moved: ",
    "Файл изменён или заменён после поиска и не перемещён: ",
    "Diese Datei wurde nach der Suche geändert oder ersetzt und nicht verschoben: ",
    "Файл змінено або замінено після пошуку, його не переміщено: ",
    "Файл зменены або заменены пасля пошуку і не перамешчаны: ",
    "Plik został zmieniony lub zastąpiony po wyszukaniu i nie został przeniesiony: ",
    // 134 RowTrashFailed
    "Could not move to the trash: ",
    "Не удалось переместить в корзину: ",
    "Konnte nicht in den Papierkorb verschoben werden: ",
    "Не вдалося перемістити до кошика: ",
    "Не ўдалося перамясціць у кошык: ",
    "Nie udało się przenieść do kosza: ",
    // 135 RowOneFileSystem
    "Stay on one file system",
    "Не выходить за пределы файловой системы",
    "Im selben Dateisystem bleiben",
    "Не виходити за межі файлової системи",
    "Не выходзіць за межы файлавай сістэмы",
    "Pozostań w jednym systemie plików",
    // 136 RowSettingsPageSearch
    "Search",
    "Поиск",
    "Suche",
    "Пошук",
    "Пошук",
    "Wyszukiwanie",
    // 137 RowExcludedFolders
    "Folders to leave out (names or paths; * and ? are wildcards):",
    "Исключаемые папки (имена или пути; * и ? — подстановочные знаки):",
    "Ausgeschlossene Ordner (Namen oder Pfade; * und ? sind Platzhalter):",
    "Виключені теки (імена або шляхи; * і ? — символи підстановки):",
    "Выключаныя тэчкі (імёны або шляхі; * і ? — сімвалы падстаноўкі):",
    "Wykluczone foldery (nazwy lub ścieżki; * i ? to symbole wieloznaczne):",
    // 138 RowAdd
    "Add",
    "Добавить",
    "Hinzufügen",
    "Додати",
    "Дадаць",
    "Dodaj",
    // 139 RowRemove
    "Remove",
    "Удалить",
    "Entfernen",
    "Видалити",
    "Выдаліць",
    "Usuń",
    // 140 RowCsvFileFilter
    "CSV file (*.csv)|*.csv",
    "Файл CSV (*.csv)|*.csv",
    "CSV-Datei (*.csv)|*.csv",
    "Файл CSV (*.csv)|*.csv",
    "Файл CSV (*.csv)|*.csv",
    "Plik CSV (*.csv)|*.csv",
    // 141 RowReplaceFile
    "This file already exists. Replace it?",
    "Этот файл уже существует. Заменить его?",
    "Diese Datei existiert bereits. Ersetzen?",
    "Цей файл уже існує. Замінити його?",
    "Гэты файл ужо існуе. Замяніць яго?",
    "Ten plik już istnieje. Zastąpić go?",
    // 142 RowSearchStopped
    "Stopped: the list is incomplete",
    "Остановлено: список неполный",
    "Angehalten: die Liste ist unvollständig",
    "Зупинено: список неповний",
    "Спынена: спіс няпоўны",
    "Zatrzymano: lista jest niepełna",
    // 143 RowReadingFolder
    "Reading: ",
    "Чтение: ",
    "Lese: ",
    "Читання: ",
    "Чытанне: ",
    "Odczyt: ",
    // 144 RowColumnReason
    "Reason",
    "Причина",
    "Grund",
    "Причина",
    "Прычына",
    "Powód",
    // 145 RowColumnFolder
    "Folder",
    "Папка",
    "Ordner",
    "Тека",
    "Тэчка",
    "Folder",
    // 146 RowSizeOnDisk
    "On disk:",
    "На диске:",
    "Auf Datenträger:",
    "На диску:",
    "На дыску:",
    "Na dysku:",
    // 147 RowMenuDeletePermanently
    "Delete permanently",
    "Удалить навсегда",
    "Endgültig löschen",
    "Видалити назавжди",
    "Выдаліць назаўсёды",
    "Usuń trwale",
    // 148 RowDeleteConfirm
    "Delete these files permanently? This cannot be undone.",
    "Удалить эти файлы навсегда? Это действие нельзя отменить.",
    "Diese Dateien endgültig löschen? Das kann nicht rückgängig gemacht werden.",
    "Видалити ці файли назавжди? Цю дію не можна скасувати.",
    "Выдаліць гэтыя файлы назаўсёды? Гэта дзеянне нельга адмяніць.",
    "Usunąć te pliki trwale? Tej operacji nie można cofnąć.",
    // 149 RowDeleteFailed
    "Could not delete: ",
    "Не удалось удалить: ",
    "Konnte nicht gelöscht werden: ",
    "Не вдалося видалити: ",
    "Не ўдалося выдаліць: ",
    "Nie udało się usunąć: ",
    // 150 RowSparseFile
    "Takes much less space on disk than its size",
    "Занимает на диске намного меньше места, чем его размер",
    "Belegt auf dem Datenträger viel weniger Platz als seine Größe",
    "Займає на диску набагато менше місця, ніж його розмір",
    "Займае на дыску значна менш месца, чым яго памер",
    "Zajmuje na dysku znacznie mniej miejsca, niż wynosi jego rozmiar",
    // 151 RowButtonOk
    "OK",
    "OK",
    "OK",
    "OK",
    "Добра",
    "OK",
    // 152 RowButtonCancel
    "Cancel",
    "Отмена",
    "Abbrechen",
    "Скасувати",
    "Скасаваць",
    "Anuluj",
    // 153 RowButtonYes
    "&Yes",
    "&Да",
    "&Ja",
    "Т&ак",
    "&Так",
    "&Tak",
    // 154 RowButtonNo
    "&No",
    "&Нет",
    "&Nein",
    "&Ні",
    "&Не",
    "&Nie",
    // 155 RowButtonSave
    "Save",
    "Сохранить",
    "Speichern",
    "Зберегти",
    "Захаваць",
    "Zachowaj",
    // 156 RowButtonOpen
    "Open",
    "Открыть",
    "Öffnen",
    "Відкрити",
    "Адкрыць",
    "Otwórz",
    // 157 RowForeignLink
    "a link or file of another user in a shared folder; not written to",
    "ссылка или файл другого пользователя в общей папке; запись не выполнена",
    "Verknüpfung oder Datei eines anderen Benutzers in einem gemeinsamen Ordner; nicht beschrieben",
    "посилання або файл іншого користувача в спільній теці; запис не виконано",
    "спасылка або файл іншага карыстальніка ў агульнай тэчцы; запіс не выкананы",
    "dowiązanie lub plik innego użytkownika w folderze wspólnym; nie zapisano",
    // 158 RowTrashUnsafeFolder
    "The trash folder is a link, belongs to another user or is open to others: ",
    "Папка корзины является ссылкой, принадлежит другому пользователю или открыта для других: ",
    "Der Papierkorb-Ordner ist ein Link, gehört einem anderen Benutzer oder ist für andere "
    "offen: ",
    "Тека кошика є посиланням, належить іншому користувачеві або відкрита для інших: ",
    "Тэчка кошыка з'яўляецца спасылкай, належыць іншаму карыстальніку або адкрыта для іншых: ",
    "Folder kosza jest dowiązaniem, należy do innego użytkownika lub jest otwarty dla innych: ",
    // 159 RowTrashNoFolder
    "This disk has no trash folder of yours, and none can be made at its top folder (files are "
    "never copied to another disk): ",
    "На этом диске нет вашей папки корзины, и её нельзя создать в его корневой папке (файлы "
    "никогда не копируются на другой диск): ",
    "Dieses Laufwerk hat keinen eigenen Papierkorb-Ordner für Sie, und in seinem obersten Ordner "
    "kann keiner angelegt werden (Dateien werden nie auf ein anderes Laufwerk kopiert): ",
    "На цьому диску немає вашої теки кошика, і її не можна створити в його кореневій теці (файли "
    "ніколи не копіюються на інший диск): ",
    "На гэтым дыску няма вашай тэчкі кошыка, і яе нельга стварыць у яго каранёвай тэчцы (файлы "
    "ніколі не капіююцца на іншы дыск): ",
    "Na tym dysku nie ma Twojego folderu kosza i nie można go utworzyć w jego głównym folderze "
    "(pliki nigdy nie są kopiowane na inny dysk): ",
};

// Counts the entries against rows times languages. A row that loses or gains a text then stops the
// build, instead of silently shifting every later row so that it reads its neighbour's language.
// The style block counts as three ordinary rows here, because its 18 entries fill exactly three
// rows' worth of slots.
static_assert(std::size(kTable) == std::size_t{LanguageRowCount} * LanguageCount,
              "every row needs exactly one text per language");

// Start of the style block in the flat array. The block is exactly kStyleCount rows of
// LanguageCount entries, so it ends where an ordinary row 56 would begin: 318 + 18 = 336 = 56 × 6.
// That keeps the row-major arithmetic in LanguageText correct for every row after the block.
constexpr int kStyleBlockStart = RowStyleBlock * LanguageCount; // entry 318
// Names per language inside the style block: tabs, buttons and flat buttons. It is both the bound
// that StyleName checks and the stride from one language's run to the next, because the block is
// stored language by language rather than row by row.
constexpr int kStyleCount = 3;
// Highest power of 1024 that has its own suffix row. Powers 0..4 map to rows
// RowUnitBytes..RowUnitBytes + 4, bytes through TiB, and UnitSuffix clamps any larger power down
// to this one.
constexpr int kUnitPowerMax = 4;
// Number of newline-separated lines in every RowPeriods text, from today through earlier; each of
// the six language texts has exactly this many lines, and PeriodName rejects any index outside
// 0..5.
constexpr int kPeriodCount = 6;

// Maps any language index that is negative or at least LanguageCount to English, so that no lookup
// can step past the end of a row; 9 and -1 both become LangEnglish, while 0..5 pass through
// unchanged.
int ValidLanguage(int lang) {
    return lang >= 0 && lang < LanguageCount ? lang : LangEnglish;
}

// Reads one flat entry with no bounds check of its own, so every caller must compute the index
// from a range-checked row or style and a language that went through ValidLanguage. The
// string_view measures the literal up to its terminating zero and points into static storage, so
// it stays valid for the whole run of the program.
std::string_view Entry(int index) {
    return kTable[index];
}

// Folds only 'A'..'Z' and returns every other byte as is, including each byte of a multibyte UTF-8
// sequence. Locale codes are therefore lower-cased the same way whatever the current C locale is,
// which would not hold for std::tolower.
char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The language part of a locale name such as "de_AT.UTF-8" or "sr@latin", lower-cased.
std::string LanguagePart(std::string_view code) {
    // Built up byte by byte and lower-cased on the way, so "DE_at" yields "de". The result is
    // empty when the input is empty or starts with a separator, such as "_AT" or ".UTF-8".
    std::string part;
    // Scans from the front; the language part is whatever comes before the first territory,
    // encoding or modifier separator.
    for (char c : code) {
        // Underscore and hyphen end the language in "de_AT" and "de-AT" alike, the dot ends it
        // before an encoding as in "pl.UTF-8", and '@' ends it before a modifier as in "de@euro".
        if (c == '_' || c == '-' || c == '.' || c == '@') {
            // Stops at the first separator, so nothing after it is examined; "be_BY@latin" gives
            // "be" and "ru.KOI8-R" gives "ru".
            break;
        }
        // Appends the folded byte, so a code with no separator at all, such as "RU", is taken
        // whole and becomes "ru".
        part += AsciiLower(c);
    }
    // The part is not checked against known codes here; LanguageFromCode does that, so an unknown
    // part such as "c" from the "C" locale simply fails to match there.
    return part;
}

} // namespace

// Picks a row's text for a language from the row-major table at entry row × LanguageCount +
// language. For row 2 and language 3 that is entry 15, the Ukrainian "Файлів: ". A bad language
// falls back to English, so row 2 with language 9 reads entry 12, "Files: ".
std::string_view LanguageText(int row, int lang) {
    // A row outside the table gives an empty view instead of reading out of bounds, and appending
    // that view adds nothing. Rows 53..55 pass this check but are stored language by language, so
    // LanguageText(53, 1) yields entry 319, the English "Buttons". Style names must therefore come
    // through StyleName.
    if (row < 0 || row >= LanguageRowCount) {
        return {};
    }
    // The language is validated before the multiplication, so the largest possible index is
    // (LanguageRowCount − 1) × LanguageCount + LanguageCount − 1, which is the last entry of the
    // array.
    return Entry(row * LanguageCount + ValidLanguage(lang));
}

// Returns one of the three style names, 0 for tabs, 1 for buttons and 2 for flat buttons, from the
// block starting at kStyleBlockStart, where each language owns three consecutive entries in the
// language order of the other rows.
std::string_view StyleName(int style, int lang) {
    // Style indexes outside 0..2 return an empty view. Without this check, style 3 would read the
    // next language's first name, and style 3 of the last language would run into row 56.
    if (style < 0 || style >= kStyleCount) {
        return {};
    }
    // Language-major offset: for style 1 in German (language 2) the index is 318 + 3 × 2 + 1 =
    // 325, "Schaltflächen". An invalid language, as in LanguageText, lands on the English run at
    // entries 318..320.
    return Entry(kStyleBlockStart + kStyleCount * ValidLanguage(lang) + style);
}

// Suffix for the given power of 1024, taken from the five consecutive rows that start at
// RowUnitBytes; UnitSuffix(2, 1) reads row RowUnitBytes + 2 in Russian, " МиБ".
std::string_view UnitSuffix(int power, int lang) {
    // Clamps instead of rejecting, so every power yields some suffix: -1 gives " B" and 7 gives "
    // TiB". The row therefore stays within RowUnitBytes..RowUnitBytes + 4 and never reaches the
    // unrelated rows after it.
    const int clamped = power < 0 ? 0 : (power > kUnitPowerMax ? kUnitPowerMax : power);
    // Goes through LanguageText, so the row check and the fallback to English apply here too; each
    // suffix already carries its leading blank, so callers append it directly after the number.
    return LanguageText(RowUnitBytes + clamped, lang);
}

// Returns one line of the newline-separated RowPeriods text, 0 for today up to 5 for earlier. The
// result is a view into that text, with no copy made.
std::string_view PeriodName(int period, int lang) {
    // Rejects period indexes outside 0..5 with an empty view before any splitting is done.
    if (period < 0 || period >= kPeriodCount) {
        return {};
    }
    // The whole multi-line text for the chosen language, with the same fallback to English for a
    // bad language index.
    std::string_view rest = LanguageText(RowPeriods, lang);
    // Skips one line per step. For period 2 in English, the first newline is at 5, which leaves
    // "Yesterday\n..."; the next is at 9, which leaves "This week\n...", and the loop ends.
    for (int i = 0; i < period; ++i) {
        const auto lineEnd = rest.find('\n');
        // A text with fewer lines than the requested period yields an empty view rather than the
        // wrong line; with six lines in every language this cannot happen for indexes 0..5.
        if (lineEnd == std::string_view::npos) {
            return {};
        }
        // Drops the line and its newline together, so the next search starts at the first byte of
        // the following line.
        rest.remove_prefix(lineEnd + 1);
    }
    // Cuts at the next newline. For the last period no newline follows, so find returns npos and
    // substr takes the rest: period 5 in English gives "Earlier".
    return rest.substr(0, rest.find('\n'));
}

// Maps a locale name to a language index by its lower-cased language part, or returns -1 when none
// of the six codes matches. The match is exact, so "ukr" and "english" give -1, while
// "uk_UA.UTF-8" gives LangUkrainian.
int LanguageFromCode(std::string_view code) {
    // Compile-time lookup pairs. They are listed in language-index order, but the scan below does
    // not depend on that order.
    static constexpr struct {
        // Lower-case two-letter code, compared whole against the language part.
        std::string_view code;
        // Language index returned when the code matches.
        int lang;
    } kCodes[] = {
        {"en", LangEnglish},   {"ru", LangRussian},    {"de", LangGerman},
        {"uk", LangUkrainian}, {"be", LangBelarusian}, {"pl", LangPolish},
    };
    // Reduces e.g. "pl_PL.UTF-8" or "PL" to "pl" before comparing; an empty or separator-led name
    // gives an empty part, which matches no entry.
    const std::string part = LanguagePart(code);
    // Linear scan over six pairs. The codes are distinct, so at most one can match, and the scan
    // ends after six comparisons at most.
    for (const auto& entry : kCodes) {
        if (part == entry.code) {
            // Returns on the first match, so the remaining pairs are not compared.
            return entry.lang;
        }
    }
    // -1 signals that no supported language was found and leaves the fallback to the caller;
    // DefaultLanguage turns it into English.
    return -1;
}

// Language to use for a locale name: a supported code gives its index, and anything else gives
// English, including an empty name or "C". It never returns a negative index.
int DefaultLanguage(std::string_view languageCode) {
    const int lang = LanguageFromCode(languageCode);
    // Only the negative no-match value is replaced; any other value LanguageFromCode returns comes
    // from kCodes and is already a valid language index.
    return lang < 0 ? LangEnglish : lang;
}
