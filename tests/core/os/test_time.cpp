#include "core/os/time.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Independent reference: the well-known days-to-civil conversion over 400-year
// eras (proleptic Gregorian, astronomical years), written separately from the
// engine's estimate-and-correct method.
struct Civil {
	int64_t y;
	int m;
	int d;
};

Civil civil_from_days(int64_t z) {
	z += 719468;
	const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
	const int64_t doe = z - era * 146097;
	const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
	const int64_t y = yoe + era * 400;
	const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
	const int64_t mp = (5 * doy + 2) / 153;
	const int d = int(doy - (153 * mp + 2) / 5 + 1);
	const int m = int(mp < 10 ? mp + 3 : mp - 9);
	return { y + (m <= 2), m, d };
}

struct UnixCase {
	int64_t unix_time;
	int64_t year;
	int month, day, weekday, hour, minute, second;
};

TEST(Time, DateTimeFromUnixTimeKnownMoments) {
	const UnixCase cases[] = {
		{ 0, 1970, 1, 1, 4, 0, 0, 0 },
		{ -1, 1969, 12, 31, 3, 23, 59, 59 },
		{ -86400, 1969, 12, 31, 3, 0, 0, 0 },
		{ -86401, 1969, 12, 30, 2, 23, 59, 59 },
		{ 951782400, 2000, 2, 29, 2, 0, 0, 0 },
		{ -2203891200, 1900, 3, 1, 4, 0, 0, 0 },
		{ -2203891201, 1900, 2, 28, 3, 23, 59, 59 },
		{ -62167219200, 0, 1, 1, 6, 0, 0, 0 },
		{ -62162121600, 0, 2, 29, 2, 0, 0, 0 },
		{ -62167219201, -1, 12, 31, 5, 23, 59, 59 },
		{ 2147483648, 2038, 1, 19, 2, 3, 14, 8 },
		{ 253402300799, 9999, 12, 31, 5, 23, 59, 59 },
	};
	for (const UnixCase &c : cases) {
		SCOPED_TRACE(c.unix_time);
		const Time::DateTime dt = Time::datetime_from_unix_time(c.unix_time);
		EXPECT_EQ(dt.year, c.year);
		EXPECT_EQ(dt.month, c.month);
		EXPECT_EQ(dt.day, c.day);
		EXPECT_EQ(dt.weekday, c.weekday);
		EXPECT_EQ(dt.hour, c.hour);
		EXPECT_EQ(dt.minute, c.minute);
		EXPECT_EQ(dt.second, c.second);
	}
}

// Every day of several 400-year cycles around year 0 and the epoch, plus
// samples far out, agrees with the reference and round-trips.
TEST(Time, DateFromUnixTimeMatchesReferenceCalendar) {
	Time time;
	auto check_day = [&](int64_t days) {
		const Civil c = civil_from_days(days);
		const int64_t t = days * 86400 + 45296; // 12:34:56
		const Time::DateTime dt = Time::datetime_from_unix_time(t);
		ASSERT_EQ(dt.year, c.y) << days;
		ASSERT_EQ(dt.month, c.m) << days;
		ASSERT_EQ(dt.day, c.d) << days;
		ASSERT_EQ(dt.hour, 12);
		ASSERT_EQ(dt.second, 56);
		Error err = FAILED;
		ASSERT_EQ(time.get_unix_time_from_datetime(dt, &err), t) << days;
		ASSERT_EQ(err, OK);
	};
	for (int64_t days = -719528 - 3 * 146097; days <= 3 * 146097; days++) {
		check_day(days);
	}
	for (int64_t days = -100000000000LL; days <= 100000000000LL; days += 7919 * 12345LL) {
		check_day(days);
	}
}

TEST(Time, ExtremeUnixTimesKeepDateAndTimeOfDayTogether) {
	// Beyond 2^53 seconds a division through double would move the date.
	const int64_t values[] = {
		std::numeric_limits<int64_t>::max(),
		std::numeric_limits<int64_t>::min(),
		(int64_t(1) << 53) + 86399,
		-(int64_t(1) << 53) - 1,
	};
	for (int64_t t : values) {
		SCOPED_TRACE(t);
		const Time::DateTime dt = Time::datetime_from_unix_time(t);
		int64_t days = t / 86400;
		int64_t rem = t % 86400;
		if (rem < 0) {
			days--;
			rem += 86400;
		}
		const Civil c = civil_from_days(days);
		EXPECT_EQ(dt.year, c.y);
		EXPECT_EQ(dt.month, c.m);
		EXPECT_EQ(dt.day, c.d);
		EXPECT_EQ(dt.hour * 3600 + dt.minute * 60 + dt.second, rem);
		EXPECT_GE(dt.weekday, 0);
		EXPECT_LE(dt.weekday, 6);
	}
	EXPECT_EQ(Time::datetime_from_unix_time(std::numeric_limits<int64_t>::max()).year, 292277026596LL);
}

TEST(Time, LeapYearsAndDaysBeforeYear) {
	struct {
		int64_t year;
		bool leap;
		int64_t days_before;
	} cases[] = {
		{ 0, true, 0 },
		{ 1, false, 366 },
		{ -1, false, -365 },
		{ -4, true, -1461 },
		{ -100, false, -36524 },
		{ -400, true, -146097 },
		{ 400, true, 146097 },
		{ 1900, false, 693961 },
		{ 1970, false, 719528 },
		{ 2000, true, 730485 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.year);
		EXPECT_EQ(Time::is_leap_year(c.year), c.leap);
		int64_t days = 1;
		ASSERT_TRUE(Time::days_before_year(c.year, days));
		EXPECT_EQ(days, c.days_before);
	}
	int64_t days;
	EXPECT_FALSE(Time::days_before_year(std::numeric_limits<int64_t>::max(), days));
	EXPECT_FALSE(Time::days_before_year(std::numeric_limits<int64_t>::min(), days));
	EXPECT_FALSE(Time::days_before_year(int64_t(1) << 60, days));
}

TEST(Time, DaysInMonthRefusesMonthsOutsideTheTable) {
	EXPECT_EQ(Time::days_in_month(2023, 2), 28);
	EXPECT_EQ(Time::days_in_month(2024, 2), 29);
	EXPECT_EQ(Time::days_in_month(2024, 12), 31);
	const int64_t bad[] = { 0, -1, 13, 256 + 2, std::numeric_limits<int64_t>::min() };
	for (int64_t m : bad) {
		EXPECT_EQ(Time::days_in_month(2024, m), 0) << m;
		int64_t days;
		EXPECT_FALSE(Time::days_from_date(2024, m, 1, days)) << m;
	}
}

TEST(Time, UnixTimeFromFields) {
	Time time;
	struct {
		Time::DateTime dt;
		int64_t expected;
	} cases[] = {
		{ { 2000, 1, 1 }, 946684800 },
		{ { 2024, 3, 15, 0, 13, 45, 30 }, 1710510330 },
		{ { 0, 1, 1 }, -62167219200 },
		{ { 9999, 12, 31, 0, 23, 59, 59 }, 253402300799 },
		{ { 2024, 2, 29 }, 1709164800 },
		{ {}, 0 },
	};
	for (const auto &c : cases) {
		ErrorCapture errors;
		Error err = FAILED;
		EXPECT_EQ(time.get_unix_time_from_datetime(c.dt, &err), c.expected);
		EXPECT_EQ(err, OK);
		EXPECT_EQ(errors.count_reports(), 0u);
	}
}

// Captures the condition text that the log line replaces by the message.
struct ConditionCapture {
	ErrorHandlerList handler;
	std::vector<std::string> conditions;
	std::vector<std::string> functions;
	static void on_error(void *p_self, const char *p_function, const char *, int, const char *p_error, const char *, bool, ErrorType) {
		ConditionCapture *self = static_cast<ConditionCapture *>(p_self);
		self->conditions.push_back(p_error);
		self->functions.push_back(p_function);
	}
	ConditionCapture() {
		handler.errfunc = on_error;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ConditionCapture() { remove_error_handler(&handler); }
};

TEST(Time, RangeCheckReportsFirstFailureInOrder) {
	Time time;
	struct {
		Time::DateTime dt;
		const char *condition;
		const char *message;
	} cases[] = {
		{ { 2024, 0, 1 }, "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values." },
		{ { 2024, -3, 1 }, "month < 0", "Invalid month value of: -3." },
		{ { 2024, 13, 1, 0, 24 }, "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ { 2024, 268, 1 }, "month > 12", "Invalid month value of: 268. See the Time.Month enum for valid values." },
		{ { 2024, 1, 0, 0, 24 }, "hour > 23", "Invalid hour value of: 24." },
		{ { 2024, 1, 1, 0, -1 }, "hour < 0", "Invalid hour value of: -1." },
		{ { 2024, 1, 1, 0, 0, 60 }, "minute > 59", "Invalid minute value of: 60." },
		{ { 2024, 1, 1, 0, 0, -5 }, "minute < 0", "Invalid minute value of: -5." },
		{ { 2024, 1, 1, 0, 0, 0, 60 }, "second > 59", "Invalid second value of: 60 (leap seconds are not supported)." },
		{ { 2024, 1, 1, 0, 0, 0, -1 }, "second < 0", "Invalid second value of: -1." },
		{ { 2024, 1, 0 }, "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0." },
		{ { 2024, 1, -2 }, "day < 0", "Invalid day value of: -2." },
		{ { 2023, 2, 29 }, "day > days_in_this_month", "Invalid day value of: 29 which is larger than the maximum for this month, 28." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.condition);
		ErrorCapture errors;
		ConditionCapture conditions;
		Error err = OK;
		EXPECT_EQ(time.get_unix_time_from_datetime(c.dt, &err), 0);
		EXPECT_EQ(err, ERR_INVALID_PARAMETER);
		ASSERT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains(std::string("ERROR: ") + c.message));
		EXPECT_TRUE(errors.contains("core/os/time"));
		ASSERT_EQ(conditions.conditions.size(), 1u);
		EXPECT_EQ(conditions.conditions[0], std::string("Condition \"") + c.condition + "\" is true. Returning: 0");
		EXPECT_EQ(conditions.functions[0], "get_unix_time_from_datetime");
	}
}

TEST(Time, UnixTimeOfFarYearsIsReportedNotWrapped) {
	Time time;
	const int64_t years[] = { 300000000000LL, -300000000000LL, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() };
	for (int64_t year : years) {
		SCOPED_TRACE(year);
		ErrorCapture errors;
		Error err = OK;
		EXPECT_EQ(time.get_unix_time_from_datetime({ year, 1, 1 }, &err), 0);
		EXPECT_EQ(err, ERR_INVALID_PARAMETER);
		EXPECT_EQ(errors.count_reports(), 1u);
		EXPECT_TRUE(errors.contains("does not fit in 64 bits"));
	}
	// The last representable second still converts.
	const Time::DateTime top = Time::datetime_from_unix_time(std::numeric_limits<int64_t>::max());
	Error err = FAILED;
	EXPECT_EQ(time.get_unix_time_from_datetime(top, &err), std::numeric_limits<int64_t>::max());
	EXPECT_EQ(err, OK);
	const Time::DateTime bottom = Time::datetime_from_unix_time(std::numeric_limits<int64_t>::min());
	EXPECT_EQ(time.get_unix_time_from_datetime(bottom, &err), std::numeric_limits<int64_t>::min());
	EXPECT_EQ(err, OK);
}

TEST(Time, SecondObjectReportsAndLeavesTheSingleton) {
	EXPECT_EQ(Time::get_singleton(), nullptr);
	{
		Time first;
		EXPECT_EQ(Time::get_singleton(), &first);
		{
			ErrorCapture errors;
			Time *second = new Time;
			EXPECT_TRUE(errors.contains("ERROR: Singleton for Time already exists."));
			EXPECT_EQ(Time::get_singleton(), &first);
			delete second;
			EXPECT_EQ(Time::get_singleton(), &first);
		}
	}
	EXPECT_EQ(Time::get_singleton(), nullptr);
}

} // namespace
