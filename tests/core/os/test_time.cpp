#include "core/os/time.h"

#include "core/object/class_db.h"

#include "tests/support/test_os.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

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

namespace {

std::string str(const String &p_text) {
	return std::string(p_text.utf8().get_data());
}

TEST(TimeText, StringsFromUnixTime) {
	Time time;
	EXPECT_EQ(str(time.get_datetime_string_from_unix_time(0)), "1970-01-01T00:00:00");
	EXPECT_EQ(str(time.get_datetime_string_from_unix_time(0, true)), "1970-01-01 00:00:00");
	EXPECT_EQ(str(time.get_datetime_string_from_unix_time(1710510330)), "2024-03-15T13:45:30");
	EXPECT_EQ(str(time.get_date_string_from_unix_time(-62167219201)), "-001-12-31");
	EXPECT_EQ(str(time.get_date_string_from_unix_time(2147483648)), "2038-01-19");
	EXPECT_EQ(str(time.get_time_string_from_unix_time(2147483648)), "03:14:08");
	EXPECT_EQ(str(time.get_time_string_from_unix_time(-1)), "23:59:59");
	EXPECT_EQ(str(time.get_datetime_string_from_unix_time(std::numeric_limits<int64_t>::max())), "292277026596-12-04T15:30:07");
}

TEST(TimeText, OffsetStrings) {
	Time time;
	struct {
		int64_t minutes;
		const char *text;
	} cases[] = {
		{ 0, "+00:00" },
		{ 330, "+05:30" },
		{ -90, "-01:30" },
		{ 1440, "+24:00" },
		{ -1, "-00:01" },
		{ std::numeric_limits<int64_t>::min(), "-153722867280912930:08" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(str(time.get_offset_string_from_offset_minutes(c.minutes)), c.text) << c.minutes;
	}
}

TEST(TimeText, UnixTimeFromString) {
	Time time;
	struct {
		const char *text;
		int64_t expected;
		const char *report; // nullptr: no report
	} cases[] = {
		{ "2024-03-15T13:45:30", 1710510330, nullptr },
		{ "2024-03-15 13:45:30", 1710510330, nullptr },
		{ "13:45:30", 49530, nullptr },
		{ "2024-03-15", 1710460800, nullptr },
		{ "2024-03-15T13:45:30Z", 1710510330, nullptr }, // no zone is read
		{ "2024-03-15T13:45:30T99", 1710510330, nullptr },
		{ "-0044-03-15", -63549360000, nullptr },
		{ "2024-03-15T", -1, "ERROR: Invalid ISO 8601 time string." },
		{ "2024-03", -1, "ERROR: Invalid ISO 8601 date string." },
		{ "2024--03", -1, "ERROR: Invalid ISO 8601 date string." },
		{ "2023-02-29", 0, "ERROR: Invalid day value of: 29 which is larger than the maximum for this month, 28." },
		{ "2024-13-01", 0, "ERROR: Invalid month value of: 13. See the Time.Month enum for valid values." },
		{ "12:60:00", 0, "ERROR: Invalid minute value of: 60." },
		// Values that do not fit in 32 bits would wrap into valid fields.
		{ "2024-4294967297-01", -1, "ERROR: Invalid ISO 8601 date string." },
		{ "12:00:99999999999", -1, "ERROR: Invalid ISO 8601 time string." },
		// Nothing to read: still 0, but no longer a silent answer.
		{ "hello", 0, "ERROR: Invalid ISO 8601 date/time string." },
		{ "", 0, "ERROR: Invalid ISO 8601 date/time string." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		ErrorCapture errors;
		EXPECT_EQ(time.get_unix_time_from_datetime_string(c.text), c.expected);
		if (c.report) {
			EXPECT_EQ(errors.count_reports(), 1u);
			EXPECT_TRUE(errors.contains(c.report));
			EXPECT_TRUE(errors.contains("at: get_unix_time_from_datetime_string (core/os/time.cpp:"));
		} else {
			EXPECT_EQ(errors.count_reports(), 0u);
		}
	}
}

TEST(TimeText, TextsOfFarYearsReadBack) {
	// Years beyond 32 bits are written with all their digits; the reader takes
	// the year with 64 bits, so every written text reads back to its moment.
	Time time;
	const int64_t moments[] = {
		int64_t(1) << 40,
		-(int64_t(1) << 40),
		int64_t(67767976233532799),
		int64_t(4611686018427387904),
		-int64_t(4611686018427387904),
	};
	for (const int64_t moment : moments) {
		SCOPED_TRACE(moment);
		ErrorCapture errors;
		const String text = time.get_datetime_string_from_unix_time(moment);
		EXPECT_EQ(time.get_unix_time_from_datetime_string(text), moment) << text.utf8().get_data();
		EXPECT_EQ(errors.count_reports(), 0u);
	}
	// Past 64 bits the year is still refused rather than wrapped.
	ErrorCapture errors;
	EXPECT_EQ(time.get_unix_time_from_datetime_string("9223372036854775808-01-01"), -1);
	EXPECT_TRUE(errors.contains("Invalid ISO 8601 date string."));
}

TEST(TimeText, SplitFailuresNameTheirCondition) {
	Time time;
	ConditionCapture conditions;
	ErrorCapture errors;
	EXPECT_EQ(time.get_unix_time_from_datetime_string("2024-03"), -1);
	Error err = OK;
	time.get_datetime_from_datetime_string("10:00", false, &err);
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	ASSERT_EQ(conditions.conditions.size(), 2u);
	EXPECT_EQ(conditions.conditions[0], "Condition \"array.size() < 3\" is true. Returning: -1");
	EXPECT_EQ(conditions.functions[1], "get_datetime_from_datetime_string");
}

TEST(TimeText, FieldsFromStringAreUnchecked) {
	Time time;
	Error err = FAILED;
	Time::DateTime dt = time.get_datetime_from_datetime_string("-0044-03-15", true, &err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(dt.year, -44);
	EXPECT_EQ(dt.month, 3);
	EXPECT_EQ(dt.day, 15);
	EXPECT_EQ(dt.weekday, 4);
	EXPECT_EQ(dt.hour, 0);
	dt = time.get_datetime_from_datetime_string("-0044-03-15", false, &err);
	EXPECT_EQ(dt.weekday, -1);

	// Out-of-range fields stay as parsed, at full width.
	ErrorCapture errors;
	dt = time.get_datetime_from_datetime_string("2024-300-40 25:61:61", false, &err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(dt.month, 300);
	EXPECT_EQ(dt.day, 40);
	EXPECT_EQ(dt.hour, 25);
	EXPECT_EQ(dt.second, 61);
	EXPECT_EQ(errors.count_reports(), 0u);

	// No row in the month table: no weekday, and said so.
	dt = time.get_datetime_from_datetime_string("2024-13-01", true, &err);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(dt.month, 13);
	EXPECT_EQ(dt.weekday, -1);
	EXPECT_EQ(errors.count_reports(), 1u);
	EXPECT_TRUE(errors.contains("Invalid month value of: 13"));

	// A day beyond its month still has a weekday: 2024-02-30 is 2024-03-01.
	dt = time.get_datetime_from_datetime_string("2024-02-30", true, &err);
	EXPECT_EQ(dt.weekday, Time::WEEKDAY_FRIDAY);

	dt = time.get_datetime_from_datetime_string("hello", true, &err);
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(dt.year, 1970);
}

TEST(TimeText, StringFromFields) {
	Time time;
	Error err = FAILED;
	EXPECT_EQ(str(time.get_datetime_string_from_datetime({ 2024, 2, 29, 0, 1, 2, 3 }, false, &err)), "2024-02-29T01:02:03");
	EXPECT_EQ(err, OK);
	EXPECT_EQ(str(time.get_datetime_string_from_datetime({ 2024, 2, 29, 0, 1, 2, 3 }, true)), "2024-02-29 01:02:03");
	ConditionCapture conditions;
	ErrorCapture errors;
	EXPECT_TRUE(time.get_datetime_string_from_datetime({ 2023, 2, 29 }, false, &err).is_empty());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_TRUE(errors.contains("ERROR: Invalid day value of: 29 which is larger than the maximum for this month, 28."));
	ASSERT_EQ(conditions.conditions.size(), 1u);
	EXPECT_EQ(conditions.conditions[0], "Condition \"day > days_in_this_month\" is true. Returning: \"\"");
}

TEST(TimeText, SystemClockThroughTheOS) {
	Time time;
	TestOS *os = TestOS::get();
	os->datetime_local = { 2024, 7, 4, 4, 9, 5, 7, true };
	os->datetime_utc = { 2024, 7, 4, 4, 7, 5, 7, false };
	os->unix_time = 1720076707.25;
	EXPECT_EQ(str(time.get_datetime_string_from_system()), "2024-07-04T09:05:07");
	EXPECT_EQ(str(time.get_datetime_string_from_system(true, true)), "2024-07-04 07:05:07");
	EXPECT_EQ(str(time.get_date_string_from_system(true)), "2024-07-04");
	EXPECT_EQ(str(time.get_time_string_from_system()), "09:05:07");
	EXPECT_EQ(time.get_unix_time_from_system(), 1720076707.25);
	os->ticks_usec = 5002999;
	EXPECT_EQ(time.get_ticks_usec(), 5002999u);
	EXPECT_EQ(time.get_ticks_msec(), 5002u);
}

TEST(TimeText, SystemDictionariesAndTimeZone) {
	Time time;
	TestOS *os = TestOS::get();
	os->datetime_local = { 2024, 7, 4, 4, 9, 5, 7, true };
	os->datetime_utc = { 2024, 7, 4, 4, 7, 5, 7, false };
	const auto keys_of = [](const Dictionary &p_dict) {
		std::vector<std::string> keys;
		for (const Variant *k = p_dict.next(); k; k = p_dict.next(k)) {
			keys.push_back(String(*k).utf8().get_data());
		}
		return keys;
	};
	const Dictionary local = time.get_datetime_dict_from_system();
	EXPECT_EQ(keys_of(local), (std::vector<std::string> { "year", "month", "day", "weekday", "hour", "minute", "second", "dst" }));
	EXPECT_EQ(int64_t(*local.getptr("hour")), 9);
	EXPECT_EQ(int64_t(*local.getptr("weekday")), Time::WEEKDAY_THURSDAY);
	EXPECT_TRUE(bool(*local.getptr("dst")));
	const Dictionary utc = time.get_datetime_dict_from_system(true);
	EXPECT_EQ(int64_t(*utc.getptr("hour")), 7);
	EXPECT_FALSE(bool(*utc.getptr("dst")));
	EXPECT_EQ(keys_of(time.get_date_dict_from_system()), (std::vector<std::string> { "year", "month", "day", "weekday" }));
	EXPECT_EQ(keys_of(time.get_time_dict_from_system(true)), (std::vector<std::string> { "hour", "minute", "second" }));
	EXPECT_EQ(int64_t(*time.get_time_dict_from_system(true).getptr("hour")), 7);

	os->time_zone.bias = -300;
	os->time_zone.name = "EST";
	const Dictionary zone = time.get_time_zone_from_system();
	EXPECT_EQ(keys_of(zone), (std::vector<std::string> { "bias", "name" }));
	EXPECT_EQ(int64_t(*zone.getptr("bias")), -300);
	EXPECT_EQ(String(*zone.getptr("name")), "EST");
}

} // namespace

TEST(Time, MethodsCallableByName) {
	ClassDB::register_class<Time>();
	Time *time = memnew(Time);
	EXPECT_EQ(time->get_class(), "Time");
	EXPECT_EQ(String(time->call("get_offset_string_from_offset_minutes", 90)), "+01:30");
	// The default fills the second parameter.
	EXPECT_EQ(String(time->call("get_datetime_string_from_unix_time", 0)), "1970-01-01T00:00:00");
	EXPECT_EQ(String(time->call("get_datetime_string_from_unix_time", 0, true)), "1970-01-01 00:00:00");
	memdelete(time);
}

TEST(Time, DateTimeDictionaries) {
	Time time;
	const Dictionary d = time.get_datetime_dict_from_unix_time(1710510330);
	std::vector<std::string> keys;
	for (const Variant *k = d.next(); k; k = d.next(k)) {
		keys.push_back(String(*k).utf8().get_data());
	}
	EXPECT_EQ(keys, (std::vector<std::string>{ "year", "month", "day", "weekday", "hour", "minute", "second" }));
	EXPECT_EQ(int64_t(*d.getptr("year")), 2024);
	EXPECT_EQ(int64_t(*d.getptr("month")), 3);
	EXPECT_EQ(int64_t(*d.getptr("weekday")), Time::WEEKDAY_FRIDAY);
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(d), 1710510330);
	EXPECT_EQ(time.get_time_dict_from_unix_time(0).size(), 3);

	Dictionary only_year;
	only_year.set("year", int64_t(2000));
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(only_year), 946684800);
	EXPECT_EQ(time.get_datetime_string_from_datetime_dict(only_year, true), "2000-01-01 00:00:00");

	ErrorCapture errors;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(Dictionary()), 0);
	EXPECT_EQ(time.get_datetime_string_from_datetime_dict(Dictionary(), false), "");
	EXPECT_TRUE(errors.contains("Invalid datetime Dictionary: Dictionary is empty"));

	// Parsed fields are kept as parsed; the weekday only when asked.
	const Dictionary parsed = time.get_datetime_dict_from_datetime_string("2024-13-40T01:02:03", false);
	EXPECT_EQ(int64_t(*parsed.getptr("month")), 13);
	EXPECT_EQ(parsed.getptr("weekday"), nullptr);
	// A month beyond a byte is not narrowed into a valid one: it stays as
	// parsed, and the range check refuses it on the way back.
	const Dictionary wide = time.get_datetime_dict_from_datetime_string("2024-268-01", false);
	EXPECT_EQ(int64_t(*wide.getptr("month")), 268);
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(wide), 0);
	EXPECT_TRUE(errors.contains("Invalid month value of: 268. See the Time.Month enum for valid values."));
}

// The script-facing methods report under their own names, with their own
// failure values, whichever shared check refused the input.
TEST(Time, DictionaryAndTextMethodsReportUnderTheirOwnNames) {
	Time time;
	Dictionary bad_day;
	bad_day.set("year", int64_t(2023));
	bad_day.set("month", int64_t(2));
	bad_day.set("day", int64_t(29));
	Dictionary bad_month;
	bad_month.set("month", int64_t(13));
	bad_month.set("hour", int64_t(24));
	struct {
		std::function<void()> call;
		const char *function;
		const char *condition;
	} cases[] = {
		{ [&] { EXPECT_EQ(time.get_unix_time_from_datetime_dict(bad_day), 0); }, "get_unix_time_from_datetime_dict", "Condition \"day > days_in_this_month\" is true. Returning: 0" },
		{ [&] { EXPECT_EQ(time.get_datetime_string_from_datetime_dict(bad_day, false), ""); }, "get_datetime_string_from_datetime_dict", "Condition \"day > days_in_this_month\" is true. Returning: \"\"" },
		{ [&] { EXPECT_EQ(time.get_unix_time_from_datetime_dict(bad_month), 0); }, "get_unix_time_from_datetime_dict", "Condition \"month > 12\" is true. Returning: 0" },
		{ [&] { EXPECT_EQ(time.get_unix_time_from_datetime_dict(Dictionary()), 0); }, "get_unix_time_from_datetime_dict", "Condition \"p_datetime.is_empty()\" is true. Returning: 0" },
		{ [&] { EXPECT_EQ(time.get_datetime_string_from_datetime_dict(Dictionary(), true), ""); }, "get_datetime_string_from_datetime_dict", "Condition \"p_datetime.is_empty()\" is true. Returning: \"\"" },
		{ [&] { EXPECT_TRUE(time.get_datetime_dict_from_datetime_string("2024-03", false).is_empty()); }, "get_datetime_dict_from_datetime_string", "Condition \"array.size() < 3\" is true. Returning: Dictionary()" },
		{ [&] { EXPECT_TRUE(time.get_datetime_dict_from_datetime_string("2024-03-15T13:45", true).is_empty()); }, "get_datetime_dict_from_datetime_string", "Condition \"array.size() < 3\" is true. Returning: Dictionary()" },
		{ [&] { EXPECT_EQ(time.get_unix_time_from_datetime_string("2024-03-15T"), -1); }, "get_unix_time_from_datetime_string", "Condition \"array.size() < 3\" is true. Returning: -1" },
		// Nothing to parse: refused and said so, rather than passed off as the epoch.
		{ [&] { EXPECT_TRUE(time.get_datetime_dict_from_datetime_string("hello", true).is_empty()); }, "get_datetime_dict_from_datetime_string", "Method/function failed." },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.condition);
		ErrorCapture errors;
		ConditionCapture conditions;
		c.call();
		ASSERT_EQ(conditions.conditions.size(), 1u);
		EXPECT_EQ(conditions.conditions[0], c.condition);
		EXPECT_EQ(conditions.functions[0], c.function);
		EXPECT_TRUE(errors.contains(std::string("at: ") + c.function + " (core/os/time"));
	}
	// With a valid day the same dictionary passes.
	bad_day.set("year", int64_t(2024));
	ErrorCapture errors;
	EXPECT_EQ(time.get_unix_time_from_datetime_dict(bad_day), 1709164800);
	EXPECT_EQ(errors.count_reports(), 0u);
}

TEST(Time, ConstantsBoundUnderTheirEnums) {
	ClassDB::register_class<Time>();
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_MARCH", &found), 3);
	EXPECT_TRUE(found);
	List<StringName> weekdays;
	ClassDB::get_enum_constants("Time", "Weekday", &weekdays);
	ASSERT_EQ(weekdays.size(), 7);
	EXPECT_EQ(weekdays.front()->get(), StringName("WEEKDAY_SUNDAY"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "MONTH_MAY"), StringName("Month"));
}
