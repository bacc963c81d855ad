/*
 * Checks InPeriod and PassesDateFilters against fixed "now" values built with At. The first test
 * runs a table of timestamp, period and now triples across day, week, month and year edges, a leap
 * February and the turn of the year. Each row's label is printed when it fails. The second test
 * builds DateFilterSettings step by step to show that every enabled filter must hold and that
 * disabled ones play no part.
 */
#include "DateFilters.h"

#include <gtest/gtest.h>

namespace {
// Builds a TDateTime from calendar fields through EncodeDateTime. The time parts default to zero,
// so At(2026, 12, 16) is midnight that day.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return EncodeDateTime({y, mo, d, h, mi, s, ms});
}
} // namespace

// Each row asks whether t falls in period as seen from now. For wednesday, 16 Dec 2026, the week
// runs from Monday 14 Dec 00:00 to Sunday 20 Dec 23:59:59.000, and the instant half a second later
// is outside. So week, month and year ends are checked at whole seconds.
TEST(DateFilters, periodsAsSeenFromAGivenNow) {
    const TDateTime wednesday = At(2026, 12, 16, 10, 30); // a Wednesday
    const TDateTime sunday = At(2026, 12, 20, 8, 0);      // the Sunday of that week
    // As now, this makes yesterday cross 29 February 2024.
    const TDateTime march1Leap = At(2024, 3, 1, 9, 0);
    const TDateTime feb2024 = At(2024, 2, 10, 12, 0);
    // Used as now for the year-end rows: 23:59:59.500 on this day is neither this year nor
    // earlier.
    const TDateTime dec31 = At(2026, 12, 31, 12, 0);
    // Saturday 2 Jan 2027 lies in the week that began Monday 28 Dec 2026. A late-December instant
    // is then both this week and earlier, so periods may overlap.
    const TDateTime jan2 = At(2027, 1, 2, 12, 0);
    // period is a plain int so that -1 and out-of-range values can be tried; both let every t
    // through.
    struct Case {
        const char* what;
        TDateTime t;
        int period;
        TDateTime now;
        bool expected;
    } cases[] = {
        {"today, early", At(2026, 12, 16, 0, 0), PeriodToday, wednesday, true},
        {"today, late", At(2026, 12, 16, 23, 59, 59, 999), PeriodToday, wednesday, true},
        {"not today", At(2026, 12, 15, 23, 59, 59, 999), PeriodToday, wednesday, false},
        {"future is not today", At(2026, 12, 17, 1, 0), PeriodToday, wednesday, false},
        {"yesterday", At(2026, 12, 15, 5, 0), PeriodYesterday, wednesday, true},
        {"two days ago is not yesterday", At(2026, 12, 14, 23, 59, 59, 999), PeriodYesterday,
         wednesday, false},
        {"today is not yesterday", At(2026, 12, 16, 0, 0), PeriodYesterday, wednesday, false},
        {"yesterday on 1 March of a leap year", At(2024, 2, 29, 18, 0), PeriodYesterday, march1Leap,
         true},
        {"week starts Monday 00:00", At(2026, 12, 14, 0, 0), PeriodThisWeek, wednesday, true},
        {"Sunday before is last week", At(2026, 12, 13, 23, 59, 59, 999), PeriodThisWeek, wednesday,
         false},
        {"week ends Sunday 23:59:59.000", At(2026, 12, 20, 23, 59, 59, 0), PeriodThisWeek,
         wednesday, true},
        {"not at 23:59:59.500", At(2026, 12, 20, 23, 59, 59, 500), PeriodThisWeek, wednesday,
         false},
        {"future days of the week pass", At(2026, 12, 19, 12, 0), PeriodThisWeek, wednesday, true},
        {"on Sunday the week began six days before", At(2026, 12, 14, 0, 0), PeriodThisWeek, sunday,
         true},
        {"on Sunday next Monday is not this week", At(2026, 12, 21, 0, 0), PeriodThisWeek, sunday,
         false},
        {"month, first day", At(2026, 12, 1, 0, 0), PeriodThisMonth, wednesday, true},
        {"month, last second", At(2026, 12, 31, 23, 59, 59, 0), PeriodThisMonth, wednesday, true},
        {"month, previous", At(2026, 11, 30, 23, 0), PeriodThisMonth, wednesday, false},
        {"leap February ends on the 29th", At(2024, 2, 29, 23, 59, 59, 0), PeriodThisMonth, feb2024,
         true},
        {"leap February, 29th past the end", At(2024, 2, 29, 23, 59, 59, 1), PeriodThisMonth,
         feb2024, false},
        {"year, 1 January", At(2026, 1, 1, 0, 0), PeriodThisYear, wednesday, true},
        {"year, 31 December 23:59:59.000", At(2026, 12, 31, 23, 59, 59, 0), PeriodThisYear, dec31,
         true},
        {"year, 31 December 23:59:59.500", At(2026, 12, 31, 23, 59, 59, 500), PeriodThisYear, dec31,
         false},
        {"earlier, 31 December 23:59:59.500 is not earlier", At(2026, 12, 31, 23, 59, 59, 500),
         PeriodEarlier, dec31, false},
        {"earlier, last year", At(2025, 12, 31, 23, 59, 59, 999), PeriodEarlier, wednesday, true},
        {"earlier, this year", At(2026, 1, 1, 0, 0), PeriodEarlier, wednesday, false},
        {"future in this year passes year", At(2026, 12, 30, 0, 0), PeriodThisYear, wednesday,
         true},
        {"future never earlier", At(2030, 1, 1, 0, 0), PeriodEarlier, wednesday, false},
        {"early January: late December is this week", At(2026, 12, 29, 12, 0), PeriodThisWeek, jan2,
         true},
        {"early January: late December is earlier too", At(2026, 12, 29, 12, 0), PeriodEarlier,
         jan2, true},
        {"no period lets all through", At(1990, 1, 1), -1, wednesday, true},
        {"an unknown period lets all through", At(1990, 1, 1), 6, wednesday, true},
    };
    // EXPECT_EQ does not stop the loop, so one run reports every failing row by its label.
    for (const Case& c : cases) {
        EXPECT_EQ(InPeriod(c.t, c.period, c.now), c.expected) << c.what;
    }
}

// Default settings compare nothing, so 1990 dates pass on all three fields.
TEST(DateFilters, enabledFiltersCombineWithAnd) {
    const TDateTime now = At(2026, 12, 16, 10, 0);
    DateFilterSettings f;
    EXPECT_TRUE(PassesDateFilters(At(1990, 1, 1), At(1990, 1, 1), At(1990, 1, 1), f, now));
    // With created and modified filters on, both must hold. march as created is in this year and
    // today as modified is today, so the first call passes. lastYear as created or march as
    // modified each make it fail.
    f.CompareCreated = true;
    f.CreatedPeriod = PeriodThisYear;
    f.CompareModified = true;
    f.ModifiedPeriod = PeriodToday;
    const TDateTime march = At(2026, 3, 5, 9, 0);
    const TDateTime today = At(2026, 12, 16, 8, 0);
    const TDateTime lastYear = At(2025, 6, 1, 9, 0);
    EXPECT_TRUE(PassesDateFilters(march, today, lastYear, f, now));
    EXPECT_FALSE(PassesDateFilters(lastYear, today, today, f, now));
    EXPECT_FALSE(PassesDateFilters(march, march, today, f, now));
    f.CompareAccessed = true;
    f.AccessedPeriod = -1; // on, but no period picked
    EXPECT_TRUE(PassesDateFilters(march, today, lastYear, f, now));
    // With PeriodEarlier, accessed lastYear passes and accessed today fails while the other two
    // filters still pass, so the result follows the accessed filter alone.
    f.AccessedPeriod = PeriodEarlier;
    EXPECT_TRUE(PassesDateFilters(march, today, lastYear, f, now));
    EXPECT_FALSE(PassesDateFilters(march, today, today, f, now));
}
