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

// Rows. Callers always name a row by one of these constants, never by its number: the number
// is only the row's place in the table, which checks at compile time that each row sits at the
// place of its constant.
enum LangRow : int {
    RowReady,
    RowSearching, // "Search..."
    RowFiles,     // "Files: "
    RowTotalSize, // "Total size: "
    RowPathForSearch,
    RowMinimumSize,
    RowSearchInSubfolders,
    RowAutoscrollList,
    RowShowFullPath,
    RowShowSize,
    RowAnalysis,
    RowPeriods, // six periods separated by line feeds
    RowPageBasic,
    RowPageExtra,
    RowDetails,
    RowSize,
    RowCreated,
    RowModified,
    RowAccessed,
    RowAttributes,
    RowReadOnly,
    RowHidden,
    RowArchival,
    RowSystem,
    RowStartSearch,
    RowStopSearch,
    RowMenuControl,
    RowMenuExport,
    RowMenuLanguage,
    RowMenuSettings,
    RowMenuExit,
    RowMenuSortBy,
    RowMenuFileSize,
    RowMenuCreationDate,
    RowMenuLastAccessDate,
    RowMenuLastWriteDate,
    RowMenuFileType,
    RowMenuAscending,
    RowMenuDescending,
    RowMenuHelp,
    RowMenuHelpOnline,
    RowMenuCheckUpdate,
    RowMenuAbout,
    RowSettingsTitle,
    RowSettingsBasic,
    RowUseSystemIcon,
    RowShowIconInTray,
    RowAnimationIcon,
    RowMinimizeToTray,
    RowActivate,
    RowDeactivate,
    RowStyleHotSettings,
    RowStyleTabs, // the three style names: read them through StyleName()
    RowStyleButtons,
    RowStyleFlatButtons,
    RowExportTitle,
    RowPathForExport,
    RowBrowse,
    RowExportOptions,
    RowFileFormat,
    RowCharacterEncoding,
    RowOutputFullPath,
    RowAllSizesInMiB,
    RowTextFileFilter,
    RowHypertextFileFilter,
    RowListOfFoundFiles,
    RowExportTextTitle, // ends with CR LF
    RowExportHtmlTitle,
    RowDateOfSearch,
    RowTotalFileSize, // "Total file size: "
    RowWebsiteBlurb,
    RowColumnFullPath,
    RowColumnFilename,
    RowColumnSize,
    RowColumnCreationDate,
    RowProductWebsite,
    RowUnitBytes, // the unit suffixes: read them through UnitSuffix()
    RowUnitKiB,
    RowUnitMiB,
    RowUnitGiB,
    RowUnitTiB,
    RowAboutTitle,
    RowAboutCredit,
    RowAboutContact,
    RowWebsite,
    RowClose,
    RowUpdateDrives,
    RowDeletionLegend,
    RowError,
    RowInformation,
    RowWarning,
    RowNoExtension,
    RowExportCompleted,
    RowFileNotCreated,
    RowInvalidData,
    RowErrorSorting,
    RowNoRegistryAccess,
    RowResetComplete,
    RowSettingsLoadingError,
    RowFunctionActivated,
    RowFunctionDeactivated,
    RowSuccess,
    RowSearchCompleted,
    RowFound,          // "Found "
    RowFilesTotalSize, // " files\nTotal size: "
    RowStatusBytes,    // " B"
    RowStatusMiB,      // " MiB"
    RowSearchWithBrontelix,
    // Texts the program needs beyond the original table.
    RowCannotOpenFolder,  // "Cannot open the folder: " followed by its path
    RowUnreadableFolders, // "Folders that could not be read: " followed by a count
    RowFileGone,          // the details of a file that no longer exists
    RowCannotShowFile,    // followed by the file's path
    RowCannotOpenFile,    // followed by the file's path
    RowCannotOpenAddress, // followed by the address
    RowAttributesNone,    // "none": a file without any of the four attributes
    RowMenuShowInFolder,  // rows 119..123: the context menu of a found file
    RowMenuOpen,
    RowMenuProperties,
    RowMenuCopyFullPath,
    RowMenuCopyName,
    RowAndMore,                // "and %1 more", %1 the count left out of a list
    RowTrayShow,               // the tray icon's menu: bring the window back
    RowFileManagerIntegration, // the Settings dialog's line for the folder-menu entries
    RowFileManagerQuestion,    // the question before the folder-menu entries are written
    RowFileManagerWriteFailed, // followed by the file's path and the reason
    RowFileManagerNotRemoved,
    RowMenuMoveToTrash,    // the context menu item, also the caption of its questions
    RowTrashConfirm,       // followed by the files' names and their total size
    RowTrashRiskWarning,   // followed by the names of the files with a high deletion risk
    RowTrashFileChanged,   // followed by the file's path
    RowTrashFailed,        // followed by the file's path and the reason
    RowOneFileSystem,      // the window's check box: do not cross into other mounted file systems
    RowSettingsPageSearch, // the Settings dialog's second page
    RowExcludedFolders,    // the caption of the list of folders to leave out
    RowAdd,
    RowRemove,
    RowCsvFileFilter, // the part after "|" is the file dialog's pattern
    RowSvgFileFilter, // the same, for the map of where the space goes
    RowReplaceFile,   // the question before an existing file is replaced; followed by its path
    RowSearchStopped, // the status after Stop
    RowReadingFolder, // followed by the folder the search reads now
    RowColumnReason,
    RowColumnFolder,
    RowSizeOnDisk,            // the details: the space the file takes on its disk
    RowMenuDeletePermanently, // the context menu item, also the caption of its questions
    RowDeleteConfirm,         // followed by the files' names and their total size
    RowDeleteFailed,          // followed by the file's path and the reason
    RowSparseFile,            // a row whose file takes far less space on disk than its size
    // The standard buttons of Qt's boxes, for a language that Qt has no translation of.
    RowButtonOk,
    RowButtonCancel,
    RowButtonYes,
    RowButtonNo,
    RowButtonSave,
    RowButtonOpen,
    RowForeignLink,       // after a path: not written through, as another user may have put it
    RowTrashUnsafeFolder, // followed by the trash folder's path
    RowTrashNoFolder,     // followed by the volume's top folder and the system's reason
    RowMenuMap,           // shows the map of where the space goes beside the list
    RowMapUp,             // the map's button that goes back out of a zoom
    RowMapUpTip,
    RowMapName,         // what a screen reader calls the map, with how to use it
    RowMapSmallerFiles, // followed by the count of a folder's files too small to draw
    RowTypeClassNames,  // the type classes' names in the order of the classes, one per line
    RowShowingOnly,     // followed by the name of the one type class the list shows
    RowShowAll,         // the button that ends the filter by type class
    RowSummaryClickTip, // what a click on a class of the summary bar does
    RowMenuOpenList,    // reads a list of found files written by brontelix-cli --print json
    RowReadingList,     // the status bar while a list is read, before the time since
    RowCannotReadList,  // before "FILE:LINE: what is wrong"
    RowFileOnOtherHost, // before "host: path": no action that needs the file
    RowFileNotAsListed, // before the path: the file there is not the one the list names
    RowMenuWebSearch,   // the row menu's item for the row's web-search button
    RowSearchSettings,  // what a screen reader calls the pages of search settings

    // Find duplicates in the window.
    RowMenuFindDuplicates,    // the Control menu's item
    RowFindingDuplicates,     // status bar: %1 read of %2, %3 per second, %4 time left
    RowDuplicatesTitle,       // the window of the groups
    RowDuplicateGroup,        // a group: %1 size of each, %2 count of files, %3 the copies' space
    RowNoDuplicates,          // nothing of equal content among the rows
    RowDuplicatesNotCompared, // before the files that were not compared, one a line
    RowDuplicateChanged,      // before a path: it changed while it was read
    RowDuplicateUnreadable,   // before "path: reason"
    RowKeepOldest,            // marks all but the oldest copy of each group
    RowKeepNewest,            // marks all but the newest copy of each group
    RowKeepInFolder,          // marks all but a copy in a folder the user picks
    RowHardLinkMark,          // after a path: another name of the same file
    RowSharedExtentsMark,     // after a path: shares its blocks with another file
    RowDuplicateKeptChanged,  // before the groups left whole: the kept copy changed
    RowDuplicatesSummary,     // %1 groups, %2 the space their copies take
    // %1 the bytes read, %2 the bytes read per byte of copies; with no copies the text up to
    // and with %1 stands alone.
    RowDuplicatesRead,
    LanguageRowCount,
};

// Row `row` in language `lang`; lang outside 0..5 reads as English. The three style rows read
// as the one block of style names they have always been: together they hold, language after
// language, each language's three names (use StyleName()).
[[nodiscard]] std::string_view LanguageText(int row, int lang);

// Name of quick-settings style k (0 tabs, 1 buttons, 2 flat buttons) in `lang`.
[[nodiscard]] std::string_view StyleName(int style, int lang);

// Unit suffix for 1024^power, power 0..4 (" B" .. " TiB"): row RowUnitBytes + power.
[[nodiscard]] std::string_view UnitSuffix(int power, int lang);

// One of the six period names of RowPeriods (0 "Today" .. 5 "Earlier").
[[nodiscard]] std::string_view PeriodName(int period, int lang);
// The name of a type class (a TypeClassIndex) as the window shows it; "" outside the classes.
[[nodiscard]] std::string_view TypeClassName(int typeClass, int lang);

// The start-up language for an ISO 639-1 language code ("de", "pl", "ru", "uk", "be", "en",
// also with a region such as "de_AT"); anything else gives English.
[[nodiscard]] int DefaultLanguage(std::string_view languageCode);

// Language index for the codes above, or -1 for an unknown code (for --lang).
[[nodiscard]] int LanguageFromCode(std::string_view code);

// The ISO 639-1 code of a language index ("en" for one outside 0..5), as Qt names its
// translation files.
[[nodiscard]] std::string_view LanguageCode(int lang);

// The caption of a language's menu item ("&German (Deutsch)"), never translated; English for an
// index outside 0..5.
[[nodiscard]] std::string_view LanguageMenuCaption(int lang);
