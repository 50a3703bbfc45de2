#include "core/os/time.h"

#include "core/error_reporting/error_macros.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

#include <cstdio>

Time *Time::singleton = nullptr;

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_unix_time", "unix_time_val"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_unix_time", "unix_time_val"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_unix_time", "unix_time_val"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_unix_time", "unix_time_val", "use_space"), &Time::get_datetime_string_from_unix_time, false);
	ClassDB::bind_method(D_METHOD("get_date_string_from_unix_time", "unix_time_val"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_string_from_unix_time", "unix_time_val"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_datetime_string", "datetime", "weekday"), &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_datetime_dict", "datetime", "use_space"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_dict", "datetime"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_string", "datetime"), &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_offset_string_from_offset_minutes", "offset_minutes"), &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_system", "utc"), &Time::get_datetime_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_system", "utc"), &Time::get_date_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_system", "utc"), &Time::get_time_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_system", "utc", "use_space"), &Time::get_datetime_string_from_system, false, false);
	ClassDB::bind_method(D_METHOD("get_date_string_from_system", "utc"), &Time::get_date_string_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_string_from_system", "utc"), &Time::get_time_string_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);

	static const char *const month_names[] = { "MONTH_JANUARY", "MONTH_FEBRUARY", "MONTH_MARCH", "MONTH_APRIL", "MONTH_MAY", "MONTH_JUNE", "MONTH_JULY", "MONTH_AUGUST", "MONTH_SEPTEMBER", "MONTH_OCTOBER", "MONTH_NOVEMBER", "MONTH_DECEMBER" };
	for (int i = 0; i < 12; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Month", month_names[i], MONTH_JANUARY + i);
	}
	static const char *const weekday_names[] = { "WEEKDAY_SUNDAY", "WEEKDAY_MONDAY", "WEEKDAY_TUESDAY", "WEEKDAY_WEDNESDAY", "WEEKDAY_THURSDAY", "WEEKDAY_FRIDAY", "WEEKDAY_SATURDAY" };
	for (int i = 0; i < 7; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Weekday", weekday_names[i], WEEKDAY_SUNDAY + i);
	}
}

namespace {

// Row 0 common years, row 1 leap years.
constexpr uint8_t MONTH_DAYS_TABLE[2][12] = {
	{ 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
	{ 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 },
};

// Days in the months before p_month (1-12) in the given row.
int64_t days_before_month(bool p_leap, int64_t p_month) {
	int64_t days = 0;
	for (int64_t i = 0; i < p_month - 1; i++) {
		days += MONTH_DAYS_TABLE[p_leap][i];
	}
	return days;
}

// Exact floor division and its non-negative remainder.
void floor_divmod(int64_t p_value, int64_t p_divisor, int64_t &r_quotient, int64_t &r_remainder) {
	r_quotient = p_value / p_divisor;
	r_remainder = p_value % p_divisor;
	if (r_remainder < 0) {
		r_quotient -= 1;
		r_remainder += p_divisor;
	}
}

} // namespace

// Range checks and reports shared by the methods that take calendar fields.
// Reports name the calling method and its failure value, as its own checks
// would.
struct TimeInternal {
	static void report(const char *p_function, int p_line, const char *p_condition, const char *p_returning, const char *p_message) {
		char error[160];
		snprintf(error, sizeof(error), "Condition \"%s\" is true. Returning: %s", p_condition, p_returning);
		_err_print_error(p_function, __FILE__, p_line, error, p_message);
	}

	// Tests in the documented order; the first failure reports and ends the check.
	static bool check(const Time::DateTime &p_dt, const char *p_function, const char *p_returning) {
		char msg[200];
#define TIME_CHECK(m_cond, ...)                                  \
	if (unlikely(m_cond)) {                                      \
		snprintf(msg, sizeof(msg), __VA_ARGS__);                 \
		report(p_function, __LINE__, #m_cond, p_returning, msg); \
		return false;                                            \
	}
		const int32_t month = p_dt.month;
		const int32_t hour = p_dt.hour;
		const int32_t minute = p_dt.minute;
		const int32_t second = p_dt.second;
		const int32_t day = p_dt.day;
		TIME_CHECK(month == 0, "Invalid month value of: %d, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.", month);
		TIME_CHECK(month < 0, "Invalid month value of: %d.", month);
		TIME_CHECK(month > 12, "Invalid month value of: %d. See the Time.Month enum for valid values.", month);
		TIME_CHECK(hour > 23, "Invalid hour value of: %d.", hour);
		TIME_CHECK(hour < 0, "Invalid hour value of: %d.", hour);
		TIME_CHECK(minute > 59, "Invalid minute value of: %d.", minute);
		TIME_CHECK(minute < 0, "Invalid minute value of: %d.", minute);
		TIME_CHECK(second > 59, "Invalid second value of: %d (leap seconds are not supported).", second);
		TIME_CHECK(second < 0, "Invalid second value of: %d.", second);
		TIME_CHECK(day == 0, "Invalid day value of: %d, days are 1-indexed and cannot be 0.", day);
		TIME_CHECK(day < 0, "Invalid day value of: %d.", day);
		const int days_in_this_month = Time::days_in_month(p_dt.year, month);
		TIME_CHECK(day > days_in_this_month, "Invalid day value of: %d which is larger than the maximum for this month, %d.", day, days_in_this_month);
#undef TIME_CHECK
		return true;
	}

	// Unix time of checked fields. Years too far from the epoch for 64-bit
	// seconds are reported instead of wrapping.
	static bool unix_time(const Time::DateTime &p_dt, const char *p_function, const char *p_returning, int64_t &r_unix) {
		int64_t days = 0;
		const int64_t time_of_day = int64_t(p_dt.hour) * 3600 + int64_t(p_dt.minute) * 60 + p_dt.second;
		// Wide intermediate: the first day's midnight of the lowest date is
		// below the 64-bit range while its later seconds are not.
		__int128 seconds = 0;
		const bool days_ok = Time::days_from_date(p_dt.year, p_dt.month, p_dt.day, days);
		if (days_ok) {
			seconds = __int128(days) * Time::SECONDS_PER_DAY + time_of_day;
		}
		if (unlikely(!days_ok || seconds > std::numeric_limits<int64_t>::max() || seconds < std::numeric_limits<int64_t>::min())) {
			char msg[160];
			snprintf(msg, sizeof(msg), "Invalid year value of: %lld, its Unix time does not fit in 64 bits.", (long long)p_dt.year);
			report(p_function, __LINE__, "unix_time_overflows", p_returning, msg);
			r_unix = 0;
			return false;
		}
		r_unix = int64_t(seconds);
		return true;
	}

	// --- ISO 8601 splitting -------------------------------------------------

	enum Parsed {
		PARSED_FAILED,
		PARSED_NOTHING,
		PARSED_FIELDS,
	};

	static int find(const char32_t *p_text, int p_len, char32_t p_char, int p_from) {
		for (int i = p_from; i < p_len; i++) {
			if (p_text[i] == p_char) {
				return i;
			}
		}
		return -1;
	}

	// One piece as an integer: leading characters other than a sign or a
	// digit are skipped, an optional sign is taken, and the digits run to the
	// first non-digit. False when the value does not fit in 32 bits: a wider
	// value cut to 32 bits could turn into a different, valid field.
	// One piece as an integer within [-p_limit - 1, p_limit]; false outside.
	static bool piece_to_int(const char32_t *p_text, int p_len, uint64_t p_limit, int64_t &r_value) {
		int i = 0;
		bool negative = false;
		for (; i < p_len; i++) {
			const char32_t c = p_text[i];
			if (c >= '0' && c <= '9') {
				break;
			}
			if (c == '-' || c == '+') {
				negative = c == '-';
				i++;
				break;
			}
		}
		uint64_t value = 0;
		for (; i < p_len && p_text[i] >= '0' && p_text[i] <= '9'; i++) {
			value = value * 10 + uint64_t(p_text[i] - '0');
			if (value > p_limit + 1) {
				return false;
			}
		}
		if (value > p_limit + (negative ? 1 : 0)) {
			return false;
		}
		r_value = negative ? int64_t(0 - value) : int64_t(value);
		return true;
	}

	// The first three integers of [p_from, p_to) split at p_separator, empty
	// pieces dropped. False when there are fewer than three or one of them is
	// out of range: 32 bits, or 64 for the first when p_wide_first (a year,
	// which the writer writes with 64 bits).
	static bool three_ints(const char32_t *p_text, int p_from, int p_to, char32_t p_separator, bool p_wide_first, int64_t r_values[3]) {
		int count = 0;
		int from = p_from;
		while (from <= p_to && count < 3) {
			int end = find(p_text, p_to, p_separator, from);
			if (end < 0) {
				end = p_to;
			}
			if (end > from) {
				const uint64_t limit = (count == 0 && p_wide_first) ? uint64_t(INT64_MAX) : uint64_t(INT32_MAX);
				if (!piece_to_int(p_text + from, end - from, limit, r_values[count])) {
					return false;
				}
				count++;
			}
			from = end + 1;
		}
		return count == 3;
	}

	// Splits the text into a date part, a time part or both, looking for the
	// separators in the order "T", " ", "-" (from index 1, so a year's sign
	// does not count) and ":". Fields not in the text keep their defaults.
	static Parsed parse(const String &p_text, const char *p_function, const char *p_returning, Time::DateTime &r_dt) {
		const char32_t *text = p_text.get_data();
		const int len = p_text.length();
		int date_from = -1, date_to = -1, time_from = -1, time_to = -1;

		const int t_pos = find(text, len, 'T', 0);
		const int space_pos = t_pos > 0 ? -1 : find(text, len, ' ', 0);
		if (t_pos > 0 || space_pos > 0) {
			// The first two pieces; further pieces are ignored.
			const int sep_pos = t_pos > 0 ? t_pos : space_pos;
			const char32_t sep = text[sep_pos];
			date_from = 0;
			date_to = sep_pos;
			time_from = sep_pos + 1;
			const int next = find(text, len, sep, time_from);
			time_to = next < 0 ? len : next;
		} else if (find(text, len, '-', 1) >= 1) {
			date_from = 0;
			date_to = len;
		} else if (find(text, len, ':', 0) > 0) {
			time_from = 0;
			time_to = len;
		} else {
			return PARSED_NOTHING;
		}

		if (date_from >= 0) {
			int64_t values[3];
			if (!three_ints(text, date_from, date_to, '-', true, values)) {
				report(p_function, __LINE__, "array.size() < 3", p_returning, "Invalid ISO 8601 date string.");
				return PARSED_FAILED;
			}
			// The lowest year negates to itself, as two's complement does.
			r_dt.year = (len > 0 && text[0] == '-') ? int64_t(0 - uint64_t(values[0])) : values[0];
			r_dt.month = int32_t(values[1]);
			r_dt.day = int32_t(values[2]);
		}
		if (time_from >= 0) {
			int64_t values[3];
			if (!three_ints(text, time_from, time_to, ':', false, values)) {
				report(p_function, __LINE__, "array.size() < 3", p_returning, "Invalid ISO 8601 time string.");
				return PARSED_FAILED;
			}
			r_dt.hour = int32_t(values[0]);
			r_dt.minute = int32_t(values[1]);
			r_dt.second = int32_t(values[2]);
		}
		return PARSED_FIELDS;
	}

	static String format_datetime(const Time::DateTime &p_dt, bool p_use_space) {
		char buf[96];
		snprintf(buf, sizeof(buf), p_use_space ? "%04lld-%02d-%02d %02d:%02d:%02d" : "%04lld-%02d-%02dT%02d:%02d:%02d",
			(long long)p_dt.year, p_dt.month, p_dt.day, p_dt.hour, p_dt.minute, p_dt.second);
		return String(buf);
	}

	static String format_date(const Time::DateTime &p_dt) {
		char buf[48];
		snprintf(buf, sizeof(buf), "%04lld-%02d-%02d", (long long)p_dt.year, p_dt.month, p_dt.day);
		return String(buf);
	}

	static String format_time(const Time::DateTime &p_dt) {
		char buf[48];
		snprintf(buf, sizeof(buf), "%02d:%02d:%02d", p_dt.hour, p_dt.minute, p_dt.second);
		return String(buf);
	}

	// The parsed fields, unchecked, and the weekday when asked for.
	static Time::DateTime datetime_from_string(const String &p_datetime, bool p_weekday, const char *p_function, const char *p_returning, Error *r_error);
};

bool Time::is_leap_year(int64_t p_year) {
	// Two's-complement low bits: -4 and 0 are multiples of 4.
	return (p_year & 3) == 0 && (p_year % 100 != 0 || p_year % 400 == 0);
}

int Time::days_in_month(int64_t p_year, int64_t p_month) {
	if (p_month < 1 || p_month > 12) {
		return 0;
	}
	return MONTH_DAYS_TABLE[is_leap_year(p_year)][p_month - 1];
}

bool Time::days_before_year(int64_t p_year, int64_t &r_days) {
	// Divisions truncate toward zero; the + 1 for positive years is the leap
	// day of year 0.
	int64_t base;
	if (mul_overflows(p_year, int64_t(365), &base)) {
		return false;
	}
	if (p_year > 0) {
		const int64_t y = p_year - 1;
		// The leap-day count is at most a quarter of y, so base + it + 1
		// only overflows when base is near the limit.
		return !add_overflows(base, y / 4 - y / 100 + y / 400 + 1, &r_days);
	}
	if (p_year == 0) {
		r_days = 0;
		return true;
	}
	return !add_overflows(base, p_year / 4 - p_year / 100 + p_year / 400, &r_days);
}

Time::DateTime Time::datetime_from_unix_time(int64_t p_unix_time) {
	DateTime dt;
	// The day number and the time of day come from one exact floor division,
	// so they agree for every input (a division through double would put the
	// date a day off beyond 2^53 seconds).
	int64_t days, seconds_of_day;
	floor_divmod(p_unix_time, SECONDS_PER_DAY, days, seconds_of_day);
	dt.hour = int32_t(seconds_of_day / 3600);
	dt.minute = int32_t((seconds_of_day / 60) % 60);
	dt.second = int32_t(seconds_of_day % 60);

	// |days| < 2^47, so neither d * 400 nor any days_before_year below can
	// overflow.
	const int64_t d = days + UNIX_EPOCH_DAYS;
	const int64_t estimate = (d * 400) / DAYS_PER_400_YEARS;
	int64_t year;
	int64_t b0 = 0, b1 = 0;
	if (estimate > 0) {
		days_before_year(estimate, b0);
		days_before_year(estimate + 1, b1);
		year = d < b0 ? estimate - 1 : (d < b1 ? estimate : estimate + 1);
	} else if (estimate < 0) {
		days_before_year(estimate - 1, b0);
		days_before_year(estimate, b1);
		year = d < b0 ? estimate - 2 : (d < b1 ? estimate - 1 : estimate);
	} else {
		year = d < 0 ? -1 : (d > 365 ? 1 : 0);
	}
	dt.year = year;

	int64_t before = 0;
	days_before_year(year, before);
	int64_t day_of_year = d - before;
	const uint8_t *row = MONTH_DAYS_TABLE[is_leap_year(year)];
	int month = 0;
	while (month < 11 && day_of_year >= row[month]) {
		day_of_year -= row[month];
		month++;
	}
	dt.month = month + 1;
	dt.day = int32_t(day_of_year + 1);
	dt.weekday = weekday_from_days(days);
	return dt;
}

bool Time::days_from_date(int64_t p_year, int64_t p_month, int64_t p_day, int64_t &r_days) {
	if (p_month < 1 || p_month > 12) {
		return false;
	}
	int64_t before;
	if (!days_before_year(p_year, before)) {
		return false;
	}
	// The month and day terms are small compared to the limit only when the
	// day is; check every step.
	int64_t days;
	if (add_overflows(before, days_before_month(is_leap_year(p_year), p_month), &days) ||
		add_overflows(days, p_day, &days) ||
		add_overflows(days, int64_t(-1 - UNIX_EPOCH_DAYS), &days)) {
		return false;
	}
	r_days = days;
	return true;
}

Time::Weekday Time::weekday_from_days(int64_t p_days) {
	int64_t q, r;
	// p_days + 4 could overflow at the very top; reduce first.
	floor_divmod(p_days, 7, q, r);
	return Weekday((r + 4) % 7);
}

int64_t Time::get_unix_time_from_datetime(const DateTime &p_datetime, Error *r_error) const {
	int64_t unix_time = 0;
	const bool ok = TimeInternal::check(p_datetime, FUNCTION_STR, "0") && TimeInternal::unix_time(p_datetime, FUNCTION_STR, "0", unix_time);
	if (r_error) {
		*r_error = ok ? OK : ERR_INVALID_PARAMETER;
	}
	return ok ? unix_time : 0;
}

// Reports name the script-facing method that parses and its failure value.
Time::DateTime TimeInternal::datetime_from_string(const String &p_datetime, bool p_weekday, const char *p_function, const char *p_returning, Error *r_error) {
	Time::DateTime dt;
	dt.weekday = -1;
	const TimeInternal::Parsed parsed = TimeInternal::parse(p_datetime, p_function, p_returning, dt);
	if (parsed != TimeInternal::PARSED_FIELDS) {
		if (parsed == TimeInternal::PARSED_NOTHING) {
			// The defaults would pass for a parsed epoch.
			_err_print_error(p_function, __FILE__, __LINE__, "Method/function failed.", "Invalid ISO 8601 date/time string.");
		}
		if (r_error) {
			*r_error = ERR_INVALID_PARAMETER;
		}
		Time::DateTime epoch;
		epoch.weekday = -1;
		return epoch;
	}
	if (p_weekday) {
		int64_t days;
		// The fields are unchecked: a month outside 1-12 has no row in the
		// month table, so it gets no weekday.
		if (Time::days_from_date(dt.year, dt.month, dt.day, days)) {
			dt.weekday = Time::weekday_from_days(days);
		} else {
			char msg[160];
			snprintf(msg, sizeof(msg), "Invalid month value of: %d, the weekday cannot be computed. See the Time.Month enum for valid values.", dt.month);
			_err_print_error(p_function, __FILE__, __LINE__, "Condition \"!days_from_date(dt.year, dt.month, dt.day, days)\" is true.", msg);
		}
	}
	if (r_error) {
		*r_error = OK;
	}
	return dt;
}

Time::DateTime Time::get_datetime_from_datetime_string(const String &p_datetime, bool p_weekday, Error *r_error) const {
	return TimeInternal::datetime_from_string(p_datetime, p_weekday, FUNCTION_STR, "DateTime()", r_error);
}

String Time::get_datetime_string_from_datetime(const DateTime &p_datetime, bool p_use_space, Error *r_error) const {
	const bool ok = TimeInternal::check(p_datetime, FUNCTION_STR, "\"\"");
	if (r_error) {
		*r_error = ok ? OK : ERR_INVALID_PARAMETER;
	}
	return ok ? TimeInternal::format_datetime(p_datetime, p_use_space) : String();
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space) const {
	return TimeInternal::format_datetime(datetime_from_unix_time(p_unix_time_val), p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time_val) const {
	return TimeInternal::format_date(datetime_from_unix_time(p_unix_time_val));
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time_val) const {
	return TimeInternal::format_time(datetime_from_unix_time(p_unix_time_val));
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	DateTime dt;
	const TimeInternal::Parsed parsed = TimeInternal::parse(p_datetime, FUNCTION_STR, "-1", dt);
	if (parsed == TimeInternal::PARSED_FAILED) {
		return -1;
	}
	// No separator: nothing was read. The answer stays 0, but reported, since
	// 0 is also the epoch.
	ERR_FAIL_COND_V_MSG(parsed == TimeInternal::PARSED_NOTHING, 0, "Invalid ISO 8601 date/time string.");
	int64_t unix_time = 0;
	if (!TimeInternal::check(dt, FUNCTION_STR, "0") || !TimeInternal::unix_time(dt, FUNCTION_STR, "0", unix_time)) {
		return 0;
	}
	return unix_time;
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	// The magnitude in unsigned arithmetic: the lowest value has no positive
	// counterpart.
	const uint64_t magnitude = p_offset_minutes < 0 ? uint64_t(0) - uint64_t(p_offset_minutes) : uint64_t(p_offset_minutes);
	char buf[48];
	snprintf(buf, sizeof(buf), "%s%02llu:%02llu", p_offset_minutes < 0 ? "-" : "+", (unsigned long long)(magnitude / 60), (unsigned long long)(magnitude % 60));
	return String(buf);
}

namespace {

Time::DateTime datetime_from_system_fields(const OS::DateTime &os_dt) {
	Time::DateTime dt;
	dt.year = os_dt.year;
	dt.month = os_dt.month;
	dt.day = os_dt.day;
	dt.weekday = os_dt.weekday;
	dt.hour = os_dt.hour;
	dt.minute = os_dt.minute;
	dt.second = os_dt.second;
	return dt;
}

Time::DateTime datetime_from_system(bool p_utc) {
	return datetime_from_system_fields(OS::get_singleton()->get_datetime(p_utc));
}

} // namespace

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	return TimeInternal::format_datetime(datetime_from_system(p_utc), p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	return TimeInternal::format_date(datetime_from_system(p_utc));
}

String Time::get_time_string_from_system(bool p_utc) const {
	return TimeInternal::format_time(datetime_from_system(p_utc));
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_msec();
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	// A further Time object never took the singleton's place, so it must not
	// clear it either.
	if (singleton == this) {
		singleton = nullptr;
	}
}

// ---------------------------------------------------------------------------
// Date-time dictionaries

namespace {

enum DictParts {
	DICT_DATE = 1,
	DICT_WEEKDAY = 2,
	DICT_TIME = 4,
};

Dictionary datetime_to_dict(const Time::DateTime &p_dt, int p_parts) {
	Dictionary d;
	if (p_parts & DICT_DATE) {
		d.set("year", p_dt.year);
		d.set("month", int64_t(p_dt.month));
		d.set("day", int64_t(p_dt.day));
	}
	if (p_parts & DICT_WEEKDAY) {
		d.set("weekday", int64_t(p_dt.weekday));
	}
	if (p_parts & DICT_TIME) {
		d.set("hour", int64_t(p_dt.hour));
		d.set("minute", int64_t(p_dt.minute));
		d.set("second", int64_t(p_dt.second));
	}
	return d;
}

Time::DateTime dict_to_datetime(const Dictionary &p_dict) {
	Time::DateTime dt;
	if (const Variant *v = p_dict.getptr("year")) {
		dt.year = int64_t(*v);
	}
	if (const Variant *v = p_dict.getptr("month")) {
		dt.month = int32_t(*v);
	}
	if (const Variant *v = p_dict.getptr("day")) {
		dt.day = int32_t(*v);
	}
	if (const Variant *v = p_dict.getptr("hour")) {
		dt.hour = int32_t(*v);
	}
	if (const Variant *v = p_dict.getptr("minute")) {
		dt.minute = int32_t(*v);
	}
	if (const Variant *v = p_dict.getptr("second")) {
		dt.second = int32_t(*v);
	}
	return dt;
}

} // namespace

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const {
	return datetime_to_dict(datetime_from_unix_time(p_unix_time_val), DICT_DATE | DICT_WEEKDAY | DICT_TIME);
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time_val) const {
	return datetime_to_dict(datetime_from_unix_time(p_unix_time_val), DICT_DATE | DICT_WEEKDAY);
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time_val) const {
	return datetime_to_dict(datetime_from_unix_time(p_unix_time_val), DICT_TIME);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	Error err;
	const DateTime dt = TimeInternal::datetime_from_string(p_datetime, p_weekday, FUNCTION_STR, "Dictionary()", &err);
	if (err != OK) {
		return Dictionary();
	}
	// The month goes in as parsed, at full width: cut to a byte, a month of
	// 268 would read back as a valid December.
	return datetime_to_dict(dt, DICT_DATE | (p_weekday ? DICT_WEEKDAY : 0) | DICT_TIME);
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	const DateTime dt = dict_to_datetime(p_datetime);
	if (!TimeInternal::check(dt, FUNCTION_STR, "\"\"")) {
		return String();
	}
	return TimeInternal::format_datetime(dt, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	const DateTime dt = dict_to_datetime(p_datetime);
	int64_t unix_time = 0;
	if (!TimeInternal::check(dt, FUNCTION_STR, "0") || !TimeInternal::unix_time(dt, FUNCTION_STR, "0", unix_time)) {
		return 0;
	}
	return unix_time;
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	const OS::DateTime os_dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary d = datetime_to_dict(datetime_from_system_fields(os_dt), DICT_DATE | DICT_WEEKDAY | DICT_TIME);
	d.set("dst", os_dt.dst);
	return d;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	return datetime_to_dict(datetime_from_system(p_utc), DICT_DATE | DICT_WEEKDAY);
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	return datetime_to_dict(datetime_from_system(p_utc), DICT_TIME);
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary d;
	d.set("bias", int64_t(info.bias));
	d.set("name", info.name);
	return d;
}
