// Date-time texts and key names from outside (settings, input maps): every
// text parses or is refused, and a date-time the parser accepts writes back to
// a text it reads to the same moment.
#include "fuzz/fuzz_support.h"

#include "core/os/keyboard.h"
#include "core/os/time.h"
#include "core/variant/dictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz_setup();
	FuzzInput in(p_data, p_size);
	const uint8_t pick = in.byte();
	const String text = in.rest_text();
	Time *time = Time::get_singleton();

	if (pick & 1) {
		const Key key = keycode_from_string(text);
		keycode_to_string(key);
		keycode_is_unicode(key);
		return 0;
	}
	time->get_datetime_dict_from_datetime_string(text, pick & 2);
	const int64_t moment = time->get_unix_time_from_datetime_string(text);
	const String written = time->get_datetime_string_from_unix_time(moment, pick & 4);
	if (time->get_unix_time_from_datetime_string(written) != moment) {
		__builtin_trap(); // a written moment that reads back differently
	}
	return 0;
}
