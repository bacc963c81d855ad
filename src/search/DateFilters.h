#pragma once
// The creation, modification and access date filters of a search.

#include "TDateTime.h"

// Period indexes of the three period lists.
enum DatePeriod : int {
    PeriodToday = 0,
    PeriodYesterday = 1,
    PeriodThisWeek = 2,
    PeriodThisMonth = 3,
    PeriodThisYear = 4,
    PeriodEarlier = 5,
};
inline constexpr int PeriodCount = PeriodEarlier + 1;

// A snapshot of the filters at the start of a search: which are on, and each list's index
// (-1 or any other value outside 0..PeriodCount-1 lets every file through).
struct DateFilterSettings {
    bool CompareCreated = false;
    bool CompareModified = false;
    bool CompareAccessed = false;
    int CreatedPeriod = -1;
    int ModifiedPeriod = -1;
    int AccessedPeriod = -1;

    [[nodiscard]] bool anyOn() const {
        return CompareCreated || CompareModified || CompareAccessed;
    }
};

// Whether the local time `t` lies in `period` as seen at local time `now`.
[[nodiscard]] bool InPeriod(TDateTime t, int period, TDateTime now);

// True when every filter that is on passes for the file's three local dates.
[[nodiscard]] bool PassesDateFilters(TDateTime created, TDateTime modified, TDateTime accessed,
                                     const DateFilterSettings& filters, TDateTime now);
