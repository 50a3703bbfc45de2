// Calendar work and clock access: conversions between Unix time (signed
// seconds since 1970-01-01 00:00:00, taken as UTC), calendar fields and
// ISO 8601 texts, plus reads of the system clock and the tick counters through
// the OS singleton.
//
// The calendar is the proleptic Gregorian one with astronomical year numbering
// (year 0 exists and is a leap year; negative years are allowed). There are no
// leap seconds and no time zones in the conversions.
//
// One Time object is the singleton; a further object reports and is not it.
// The singleton pointer is written only at creation and destruction (main
// thread). Every method is a pure function of its arguments or of the OS's
// answer and may be called from any thread. Each conversion runs in constant
// time (one division, at most two corrections, at most twelve month steps).
//
// Failures are reported and answered with the documented default values
// ("" for texts, 0 or -1 for Unix times). Those defaults are also valid
// results, so the field-based forms additionally hand back an Error.
#pragma once

#include "core/error_reporting/error_list.h"
#include "core/object/object.h"

class Time : public Object {
	VXCLASS(Time, Object);

	static Time *singleton;

protected:
	static void _bind_methods();

public:
	enum Month : uint8_t {
		MONTH_JANUARY = 1,
		MONTH_FEBRUARY,
		MONTH_MARCH,
		MONTH_APRIL,
		MONTH_MAY,
		MONTH_JUNE,
		MONTH_JULY,
		MONTH_AUGUST,
		MONTH_SEPTEMBER,
		MONTH_OCTOBER,
		MONTH_NOVEMBER,
		MONTH_DECEMBER,
	};

	enum Weekday : uint8_t {
		WEEKDAY_SUNDAY,
		WEEKDAY_MONDAY,
		WEEKDAY_TUESDAY,
		WEEKDAY_WEDNESDAY,
		WEEKDAY_THURSDAY,
		WEEKDAY_FRIDAY,
		WEEKDAY_SATURDAY,
	};

	static constexpr int64_t SECONDS_PER_DAY = 86400;
	// Days from 0000-01-01 to 1970-01-01.
	static constexpr int64_t UNIX_EPOCH_DAYS = 719528;
	static constexpr int64_t DAYS_PER_400_YEARS = 146097;

	// Calendar fields. Input read from outside (a dictionary, a parsed text) is
	// held at full width, unchecked, so that out-of-range values are reported
	// as given rather than cut. Defaults are the epoch.
	struct DateTime {
		int64_t year = 1970;
		int32_t month = MONTH_JANUARY;
		int32_t day = 1;
		// Set by the conversions from Unix time; from a text only on request
		// (else -1). Never read as input.
		int32_t weekday = WEEKDAY_THURSDAY;
		int32_t hour = 0;
		int32_t minute = 0;
		int32_t second = 0;
	};

	// --- Calendar arithmetic (pure, never reports) ---------------------------

	static bool is_leap_year(int64_t p_year);
	// Length of a month in the year's row; 0 when p_month is outside 1-12.
	static int days_in_month(int64_t p_year, int64_t p_month);
	// Days from 0000-01-01 to the first day of p_year (negative before year 0).
	// False when the count does not fit in 64 bits.
	static bool days_before_year(int64_t p_year, int64_t &r_days);
	// Exact for every 64-bit value: the date and the time of day always agree.
	static DateTime datetime_from_unix_time(int64_t p_unix_time);
	// Days since 1970-01-01 of a date whose day may lie outside its month.
	// False when the month is outside 1-12 or the count does not fit.
	static bool days_from_date(int64_t p_year, int64_t p_month, int64_t p_day, int64_t &r_days);
	// (days + 4) mod 7 in 0-6: 1970-01-01 was a Thursday.
	static Weekday weekday_from_days(int64_t p_days);

	// --- Conversions on fields (report like the script-facing methods) -------

	// Range-checks the date and time (month, hour, minute, second, then day)
	// and gives its Unix time. On failure reports, sets r_error and returns 0.
	int64_t get_unix_time_from_datetime(const DateTime &p_datetime, Error *r_error = nullptr) const;
	// The fields of an ISO 8601 text, as parsed: no range check (a month of 13
	// stays 13). A text that does not split into its parts is reported and
	// gives the epoch with r_error set; so does a text with no separator at all.
	DateTime get_datetime_from_datetime_string(const String &p_datetime, bool p_weekday, Error *r_error = nullptr) const;
	// Range-checked fields as "YYYY-MM-DDTHH:MM:SS" (a space instead of the
	// "T" with p_use_space); "" after a report.
	String get_datetime_string_from_datetime(const DateTime &p_datetime, bool p_use_space, Error *r_error = nullptr) const;

	// --- Texts and Unix times -------------------------------------------------

	String get_datetime_string_from_unix_time(int64_t p_unix_time_val, bool p_use_space = false) const;
	String get_date_string_from_unix_time(int64_t p_unix_time_val) const;
	String get_time_string_from_unix_time(int64_t p_unix_time_val) const;
	// -1 when the text does not split into its parts, 0 when the fields are
	// out of range or the text has no separator at all; each is reported.
	int64_t get_unix_time_from_datetime_string(const String &p_datetime) const;
	// "+HH:MM" or "-HH:MM"; hours are not wrapped (1440 gives "+24:00").
	String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;

	// --- Date-time dictionaries ------------------------------------------------
	// Keys in this order: year, month, day, weekday, hour, minute, second
	// (each method produces its subset). On input only year, month, day,
	// hour, minute and second are read; missing keys take the epoch's values.

	Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_date_dict_from_unix_time(int64_t p_unix_time_val) const;
	Dictionary get_time_dict_from_unix_time(int64_t p_unix_time_val) const;
	// The parsed fields, unchecked; an empty dictionary after a report.
	Dictionary get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const;
	// An empty dictionary is refused with a report ("" and 0).
	String get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const;
	int64_t get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const;
	// System clock forms; the full form adds "dst".
	Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
	Dictionary get_date_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_dict_from_system(bool p_utc = false) const;
	// {"bias": minutes to add to UTC, "name": zone name}.
	Dictionary get_time_zone_from_system() const;

	// --- The system clock, through the OS singleton ---------------------------

	// Local time, or UTC with p_utc; one OS query per call.
	String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
	String get_date_string_from_system(bool p_utc = false) const;
	String get_time_string_from_system(bool p_utc = false) const;
	// Seconds since the epoch with a fraction.
	double get_unix_time_from_system() const;
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;

	static Time *get_singleton() { return singleton; }

	Time();
	~Time();

private:
	friend struct TimeInternal;
};
