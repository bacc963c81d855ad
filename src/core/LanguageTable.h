#pragma once
// The one home of every text the program shows, in six languages, stored as UTF-8.
// A text is looked up by its row and a language index at the moment it is shown;
// nothing caches a translated text.

#include <string_view>

// Language indexes; also the Tag of each language menu item and the stored "Lang" value.
enum Language : int {
    LangEnglish = 0,
    LangRussian = 1,
    LangGerman = 2,
    LangUkrainian = 3,
    LangBelarusian = 4,
    LangPolish = 5,
};
inline constexpr int LanguageCount = 6;

// Row numbers. Callers always name a row by one of these constants.
enum LangRow : int {
    RowReady = 0,
    RowSearching = 1, // "Search..."
    RowFiles = 2,     // "Files: "
    RowTotalSize = 3, // "Total size: "
    RowPathForSearch = 4,
    RowMinimumSize = 5,
    RowSearchInSubfolders = 6,
    RowAutoscrollList = 7,
    RowShowFullPath = 8,
    RowShowSize = 9,
    RowAnalysis = 10,
    RowPeriods = 11, // six periods separated by line feeds
    RowPageBasic = 12,
    RowPageExtra = 13,
    RowDetails = 14,
    RowSize = 15,
    RowCreated = 16,
    RowModified = 17,
    RowAccessed = 18,
    RowAttributes = 19,
    RowReadOnly = 20,
    RowHidden = 21,
    RowArchival = 22,
    RowSystem = 23,
    RowStartSearch = 24,
    RowStopSearch = 25,
    RowMenuControl = 26,
    RowMenuExport = 27,
    RowMenuLanguage = 28,
    RowMenuSettings = 29,
    RowMenuExit = 30,
    RowMenuSortBy = 31,
    RowMenuFileSize = 32,
    RowMenuCreationDate = 33,
    RowMenuLastAccessDate = 34,
    RowMenuLastWriteDate = 35,
    RowMenuFileType = 36,
    RowMenuAscending = 37,
    RowMenuDescending = 38,
    RowMenuHelp = 39,
    RowMenuHelpOnline = 40,
    RowMenuCheckUpdate = 41,
    RowMenuAbout = 42,
    RowSettingsTitle = 43,
    RowSettingsBasic = 44,
    RowUseSystemIcon = 45,
    RowShowIconInTray = 46,
    RowAnimationIcon = 47,
    RowMinimizeToTray = 48,
    RowExplorerIntegration = 49,
    RowActivate = 50,
    RowDeactivate = 51,
    RowStyleHotSettings = 52,
    RowStyleBlock = 53, // rows 53..55: read through StyleName()
    RowAdminRequired = 56,
    RowExportTitle = 57,
    RowPathForExport = 58,
    RowBrowse = 59,
    RowExportOptions = 60,
    RowFileFormat = 61,
    RowCharacterEncoding = 62,
    RowOutputFullPath = 63,
    RowAllSizesInMiB = 64,
    RowTextFileFilter = 65,
    RowHypertextFileFilter = 66,
    RowListOfFoundFiles = 67,
    RowExportTextTitle = 68, // ends with CR LF
    RowExportHtmlTitle = 69,
    RowDateOfSearch = 70,
    RowTotalFileSize = 71, // "Total file size: "
    RowWebsiteBlurb = 72,
    RowColumnFullPath = 73,
    RowColumnFilename = 74,
    RowColumnSize = 75,
    RowColumnCreationDate = 76,
    RowProductWebsite = 77,
    RowUnitBytes = 78, // rows 78..82: read through UnitSuffix()
    RowAboutTitle = 83,
    RowAboutCredit = 84,
    RowAboutContact = 85,
    RowWebsite = 86,
    RowClose = 87,
    RowUpdateDrives = 88,
    RowDeletionLegend = 89,
    RowError = 90,
    RowInformation = 91,
    RowWarning = 92,
    RowNoExtension = 93,
    RowExportCompleted = 94,
    RowFileNotCreated = 95,
    RowInvalidData = 96,
    RowErrorSorting = 97,
    RowNoRegistryAccess = 98,
    RowNoRegistryOrDeactivated = 99,
    RowResetComplete = 100,
    RowSettingsLoadingError = 101,
    RowExplorerWarning = 102,
    RowFunctionActivated = 103,
    RowFunctionDeactivated = 104,
    RowSuccess = 105,
    RowSearchCompleted = 106,
    RowFound = 107,          // "Found "
    RowFilesTotalSize = 108, // " files\nTotal size: "
    RowStatusBytes = 109,    // " B"
    RowStatusMiB = 110,      // " MiB"
    RowSearchWithBrontelix = 111,
    // Texts the program needs beyond the original table.
    RowCannotOpenFolder = 112,  // "Cannot open the folder: " followed by its path
    RowUnreadableFolders = 113, // "Folders that could not be read: " followed by a count
    RowFileGone = 114,          // the details of a file that no longer exists
    RowCannotShowFile = 115,    // followed by the file's path
    RowCannotOpenFile = 116,    // followed by the file's path
    RowCannotOpenAddress = 117, // followed by the address
    RowAttributesNone = 118,    // "none": a file without any of the four attributes
    RowMenuShowInFolder = 119,  // rows 119..123: the context menu of a found file
    RowMenuOpen = 120,
    RowMenuProperties = 121,
    RowMenuCopyFullPath = 122,
    RowMenuCopyName = 123,
    RowAndMore = 124,                // "and %1 more", %1 the count left out of a list
    RowTrayShow = 125,               // the tray icon's menu: bring the window back
    RowFileManagerIntegration = 126, // the Settings dialog's line for the folder-menu entries
    RowFileManagerQuestion = 127,    // the question before the folder-menu entries are written
    RowFileManagerWriteFailed = 128, // followed by the file's path and the reason
    RowFileManagerNotRemoved = 129,
    RowMenuMoveToTrash = 130,  // the context menu item, also the caption of its questions
    RowTrashConfirm = 131,     // followed by the files' names and their total size
    RowTrashRiskWarning = 132, // followed by the names of the files with a high deletion risk
    RowTrashFileChanged = 133, // followed by the file's path
    RowTrashFailed = 134,      // followed by the file's path and the reason
    RowOneFileSystem = 135, // the window's check box: do not cross into other mounted file systems
    RowSettingsPageSearch = 136, // the Settings dialog's second page
    RowExcludedFolders = 137,    // the caption of the list of folders to leave out
    RowAdd = 138,
    RowRemove = 139,
    RowCsvFileFilter = 140, // the part after "|" is the file dialog's pattern
    RowReplaceFile = 141, // the question before an existing file is replaced; followed by its path
    RowSearchStopped = 142, // the status after Stop
    RowReadingFolder = 143, // followed by the folder the search reads now
    RowColumnReason = 144,
    RowColumnFolder = 145,
    RowSizeOnDisk = 146,            // the details: the space the file takes on its disk
    RowMenuDeletePermanently = 147, // the context menu item, also the caption of its questions
    RowDeleteConfirm = 148,         // followed by the files' names and their total size
    RowDeleteFailed = 149,          // followed by the file's path and the reason
    RowSparseFile = 150,            // a row whose file takes far less space on disk than its size
    // The standard buttons of Qt's boxes, for a language that Qt has no translation of.
    RowButtonOk = 151,
    RowButtonCancel = 152,
    RowButtonYes = 153,
    RowButtonNo = 154,
    RowButtonSave = 155,
    RowButtonOpen = 156,
    RowForeignLink = 157, // after a path: not written through, as another user may have put it
    RowTrashUnsafeFolder = 158, // followed by the trash folder's path
    RowTrashNoFolder = 159,     // followed by the volume's top folder and the system's reason
    LanguageRowCount = 160,
};

// Row `row` in language `lang`; lang outside 0..5 reads as English.
[[nodiscard]] std::string_view LanguageText(int row, int lang);

// Name of quick-settings style k (0 tabs, 1 buttons, 2 flat buttons) in `lang`:
// entry 318 + 3*lang + k of the table.
[[nodiscard]] std::string_view StyleName(int style, int lang);

// Unit suffix for 1024^power, power 0..4 (" B" .. " TiB"): row 78 + power.
[[nodiscard]] std::string_view UnitSuffix(int power, int lang);

// One of the six period names of RowPeriods (0 "Today" .. 5 "Earlier").
[[nodiscard]] std::string_view PeriodName(int period, int lang);

// The start-up language for an ISO 639-1 language code ("de", "pl", "ru", "uk", "be", "en",
// also with a region such as "de_AT"); anything else gives English.
[[nodiscard]] int DefaultLanguage(std::string_view languageCode);

// Language index for the codes above, or -1 for an unknown code (for --lang).
[[nodiscard]] int LanguageFromCode(std::string_view code);
