/*
 * Decides whether a file's local creation, modification and access times fall in the periods
 * chosen for a search. Each period is a range of whole days counted from the date of `now`. A file
 * passes only when every filter that is on accepts it.
 */
#include "DateFilters.h"

#include <cstdint>

namespace {
const double kStartOfDay = 0.0;
// Between spans from midnight of its first day to 23:59:59.000 of its last.
const double kEndOfDay = EncodeTime(23, 59, 59, 0);

bool Between(TDateTime t, std::int64_t firstDay, std::int64_t lastDay) {
    return DayAndTime(firstDay, kStartOfDay) <= t && t <= DayAndTime(lastDay, kEndOfDay);
}
} // namespace

bool InPeriod(TDateTime t, int period, TDateTime now) {
    const std::int64_t today = DateOf(now);
    switch (period) {
    case PeriodToday:
        return DateOf(t) == today;
    case PeriodYesterday:
        return DateOf(t) == today - 1;
    case PeriodThisWeek: {
        // Days back to the week's first day: DayOfWeek 2 gives (2+5)%7 = 0 and DayOfWeek 1 gives
        // 6, so the seven days start at the day numbered 2.
        const std::int64_t monday = today - (DayOfWeek(now) + 5) % 7;
        return Between(t, monday, monday + 6);
    }
    case PeriodThisMonth: {
        const DateTimeFields f = DecodeDateTime(now);
        // On the 15th, first is today - 14, the month's day 1.
        const std::int64_t first = today - f.day + 1;
        return Between(t, first, first + DaysInMonth(f.year, f.month) - 1);
    }
    case PeriodThisYear: {
        const DateTimeFields f = DecodeDateTime(now);
        const std::int64_t first = today - DayOfYear(now) + 1;
        return Between(t, first, first + DaysInYear(f.year) - 1);
    }
    case PeriodEarlier: {
        const DateTimeFields f = DecodeDateTime(now);
        // Anything before this year's 1 January 00:00, so no time in the current year counts as
        // earlier.
        return t < EncodeDate(f.year, 1, 1);
    }
    default:
        return true;
    }
}

bool PassesDateFilters(TDateTime created, TDateTime modified, TDateTime accessed,
                       const DateFilterSettings& filters, TDateTime now) {
    // Each filter that is on is checked; any one failing makes the result false.
    bool result = true;
    if (filters.CompareCreated && !InPeriod(created, filters.CreatedPeriod, now)) {
        result = false;
    }
    if (filters.CompareModified && !InPeriod(modified, filters.ModifiedPeriod, now)) {
        result = false;
    }
    if (filters.CompareAccessed && !InPeriod(accessed, filters.AccessedPeriod, now)) {
        result = false;
    }
    return result;
}
