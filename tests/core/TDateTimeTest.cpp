#include "TDateTime.h"

#include <cstdlib>
#include <gtest/gtest.h>

TEST(TDateTime, encodesKnownDaysAndRoundTrips) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDate(2000, 2, 29), 36585.0);
    const DateTimeFields f{2024, 2, 29, 23, 59, 59, 500};
    const DateTimeFields back = DecodeDateTime(EncodeDateTime(f));
    EXPECT_EQ(back.year, 2024);
    EXPECT_EQ(back.month, 2);
    EXPECT_EQ(back.day, 29);
    EXPECT_EQ(back.hour, 23);
    EXPECT_EQ(back.minute, 59);
    EXPECT_EQ(back.second, 59);
    EXPECT_EQ(back.millisecond, 500);
}

TEST(TDateTime, daysBeforeTheEpochKeepTheirDate) {
    const TDateTime t = EncodeDateTime({1899, 12, 29, 6, 0, 0, 0});
    EXPECT_DOUBLE_EQ(t, -1.25);
    EXPECT_EQ(DateOf(t), -1);
    EXPECT_EQ(DecodeDateTime(t).hour, 6);
}

TEST(TDateTime, weekdaysAndCalendar) {
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 15)), 3); // a Tuesday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 13)), 1); // a Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 19)), 7); // a Saturday
    EXPECT_EQ(DayOfYear(EncodeDateTime({2024, 12, 31, 12, 0, 0, 0})), 366);
    EXPECT_EQ(DaysInMonth(2024, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInYear(2023), 365);
}

// A summer stamp read in winter must still show summer time: the zone rules at the stamp's
// own date apply, not the offset in force now.
TEST(TDateTime, localTimeUsesTheRulesAtTheStampsDate) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    // 2026-07-01 10:00:00 UTC is 12:00 in Berlin summer time; 2026-01-01 10:00 UTC is 11:00.
    const DateTimeFields summer = DecodeDateTime(UnixToLocalDateTime(1782900000, 0));
    const DateTimeFields winter = DecodeDateTime(UnixToLocalDateTime(1767261600, 250000000));
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
    EXPECT_EQ(summer.month, 7);
    EXPECT_EQ(summer.hour, 12);
    EXPECT_EQ(winter.hour, 11);
    EXPECT_EQ(winter.millisecond, 250);
}
