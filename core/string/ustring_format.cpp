// Formatting: sprintf (the printf-like formatter behind vformat and every
// engine message), format (named or numbered placeholders) and line numbering.
//
// sprintf never aborts: a bad format or a value of the wrong type ends the
// run, and the error message is returned in place of the text with the error
// flag left set. The exact message texts are part of the script-visible
// contract.
#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_glue.h"

#include <climits>
#include <cmath>

namespace {

// The pad characters and signs, made once and shared by every call.
const String &pad_zero() {
	static const String s("0");
	return s;
}
const String &pad_space() {
	static const String s(" ");
	return s;
}
const String &sign_minus() {
	static const String s("-");
	return s;
}
const String &sign_plus() {
	static const String s("+");
	return s;
}

// Per-conversion state, reset at every '%'.
struct Conversion {
	int min_chars = 0;
	int min_decimals = 6;
	bool in_decimals = false;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool as_unsigned = false;
};

// The widest field and the longest precision a conversion may ask for: one
// Mi characters (4 MiB of text). Wider requests are refused with the
// method's error rather than allocated.
constexpr int MAX_FIELD = 1 << 20;

bool field_too_large(const Conversion &p_conv) {
	return p_conv.min_chars > MAX_FIELD || p_conv.min_decimals > MAX_FIELD;
}

// Accumulates one more digit of a width or a precision. Saturates instead of
// overflowing on an absurdly long digit run; the value may be negative when a
// '*' took it from the values, and then saturates at the other end.
int add_digit(int p_value, int p_digit) {
	const int64_t value = int64_t(p_value) * 10 + p_digit;
	return int(CLAMP(value, int64_t(INT_MIN), int64_t(INT_MAX)));
}

// Pads p_digits to the width (one less when there is a sign) and places the
// sign. Left justification always pads with blanks: zeros after the digits
// would change the number that is read back.
String lay_out(const String &p_digits, const String &p_sign, const String &p_pad, const Conversion &p_conv) {
	const bool has_sign = !p_sign.is_empty();
	// A negative width (from a '*' value) pads nothing; the sign's column is
	// taken off without wrapping around.
	const int width = has_sign ? int(MAX(int64_t(p_conv.min_chars) - 1, int64_t(INT_MIN))) : p_conv.min_chars;
	if (p_conv.left_justified) {
		return (p_sign + p_digits).rpad(p_conv.min_chars, pad_space());
	}
	const String padded = p_digits.lpad(width, p_pad);
	if (!has_sign) {
		return padded;
	}
	if (p_conv.pad_with_zeros) {
		return p_sign + padded;
	}
	return padded.insert(padded.length() - p_digits.length(), p_sign);
}

// The fixed-point text of |p_value| with exactly p_decimals decimals when the
// value is finite ("inf" and "nan" as they are).
String real_digits(double p_value, int p_decimals) {
	String str = String::num(std::fabs(p_value), p_decimals);
	if (std::isfinite(p_value)) {
		str = str.pad_decimals(p_decimals);
	}
	return str;
}

bool is_vector_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return true;
		default:
			return false;
	}
}

int vector_component_count(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
			return 2;
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
			return 3;
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return 4;
		default:
			return 0;
	}
}

bool is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

} // namespace

String String::sprintf(const Span<Variant> &p_values, bool *r_error) const {
	bool local_error;
	bool &error = r_error ? *r_error : local_error;
	error = true;

	const uint64_t value_count = p_values.size();
	if (is_empty()) {
		if (value_count > 0) {
			return "not all arguments converted during string formatting";
		}
		error = false;
		return String();
	}

	String formatted;
	uint64_t value_index = 0;
	bool in_format = false;
	Conversion conv;
	const char32_t *self = get_data();

	for (; *self; self++) {
		const char32_t c = *self;
		if (!in_format) {
			if (c == '%') {
				in_format = true;
				conv = Conversion();
			} else {
				formatted += c;
			}
			continue;
		}

		switch (c) {
			case '%': {
				formatted += c;
				in_format = false;
			} break;

			case 'd':
			case 'o':
			case 'x':
			case 'X': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[value_index];
				if (!is_number(value)) {
					return "a number is required";
				}
				int64_t number = value;
				const int base = c == 'd' ? 10 : (c == 'o' ? 8 : 16);
				const bool capitalize = c == 'X';
				String digits;
				String sign;
				if (conv.as_unsigned) {
					if (base == 16 && number >= INT32_MIN && number < 0) {
						number &= 0xFFFFFFFF;
					}
					digits = num_uint64(uint64_t(number), base, capitalize);
					if (conv.show_sign) {
						sign = sign_plus();
					}
				} else {
					const uint64_t magnitude = number < 0 ? 0 - uint64_t(number) : uint64_t(number);
					digits = num_uint64(magnitude, base, capitalize);
					if (number < 0) {
						sign = sign_minus();
					} else if (conv.show_sign) {
						sign = sign_plus();
					}
				}
				formatted += lay_out(digits, sign, conv.pad_with_zeros ? pad_zero() : pad_space(), conv);
				value_index++;
				in_format = false;
			} break;

			case 'f': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[value_index];
				if (!is_number(value)) {
					return "a number is required";
				}
				const double number = value;
				const String digits = real_digits(number, conv.min_decimals);
				String sign;
				if (std::signbit(number)) {
					sign = sign_minus();
				} else if (conv.show_sign) {
					sign = sign_plus();
				}
				const bool zeros = conv.pad_with_zeros && std::isfinite(number);
				formatted += lay_out(digits, sign, zeros ? pad_zero() : pad_space(), conv);
				value_index++;
				in_format = false;
			} break;

			case 'v': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[value_index];
				const int count = vector_component_count(value.get_type());
				if (count == 0) {
					return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
				}
				const Vector4 vec = value;
				String text = "(";
				for (int i = 0; i < count; i++) {
					const double component = vec[i];
					const String digits = real_digits(component, conv.min_decimals);
					// No '+' here: show sign only applies to plain numbers.
					const String sign = component < 0 ? sign_minus() : String();
					const bool zeros = conv.pad_with_zeros && std::isfinite(component);
					if (i > 0) {
						text += ", ";
					}
					Conversion unsigned_conv = conv;
					unsigned_conv.show_sign = false;
					text += lay_out(digits, sign, zeros ? pad_zero() : pad_space(), unsigned_conv);
				}
				text += ")";
				formatted += text;
				value_index++;
				in_format = false;
			} break;

			case 's': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const String str = p_values[value_index];
				formatted += conv.left_justified ? str.rpad(conv.min_chars) : str.lpad(conv.min_chars);
				value_index++;
				in_format = false;
			} break;

			case 'c': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[value_index];
				String str;
				if (is_number(value)) {
					const int32_t code = value;
					if (code < 0) {
						return "unsigned integer is lower than minimum";
					}
					if (code >= 0xD800 && code <= 0xDFFF) {
						return "unsigned integer is invalid Unicode character";
					}
					if (code > 0x10FFFF) {
						return "unsigned integer is greater than maximum";
					}
					str += char32_t(code);
				} else if (value.get_type() == Variant::STRING && value.operator String().length() == 1) {
					str = value;
				} else {
					return "%c requires number or single-character string";
				}
				formatted += conv.left_justified ? str.rpad(conv.min_chars) : str.lpad(conv.min_chars);
				value_index++;
				in_format = false;
			} break;

			case '-': {
				conv.left_justified = true;
			} break;

			case '+': {
				conv.show_sign = true;
			} break;

			case 'u': {
				conv.as_unsigned = true;
			} break;

			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				const int digit = int(c - '0');
				if (conv.in_decimals) {
					conv.min_decimals = add_digit(conv.min_decimals, digit);
				} else if (c == '0' && conv.min_chars == 0) {
					if (conv.left_justified) {
						WARN_PRINT("'0' flag ignored with '-' flag in string format");
					} else {
						conv.pad_with_zeros = true;
					}
				} else {
					conv.min_chars = add_digit(conv.min_chars, digit);
				}
				if (field_too_large(conv)) {
					return "field width or precision too large in format";
				}
			} break;

			case '.': {
				if (conv.in_decimals) {
					return "too many decimal points in format";
				}
				conv.in_decimals = true;
				conv.min_decimals = 0;
			} break;

			case '*': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value = p_values[value_index];
				if (!is_number(value) && !is_vector_type(value.get_type())) {
					return "* wants number or vector";
				}
				const int32_t size = value;
				if (conv.in_decimals) {
					conv.min_decimals = size;
				} else {
					conv.min_chars = size;
				}
				if (field_too_large(conv)) {
					return "field width or precision too large in format";
				}
				value_index++;
			} break;

			default: {
				return "unsupported format character";
			}
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	if (value_index != value_count) {
		return "not all arguments converted during string formatting";
	}
	error = false;
	return formatted;
}

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;
	const bool keyed = p_placeholder.contains("_");

	switch (p_values.get_type()) {
		case Variant::ARRAY: {
			const Array values = p_values;
			for (int i = 0; i < values.size(); i++) {
				const Variant &element = values[i];
				if (element.get_type() == Variant::ARRAY) {
					const Array pair = element;
					if (pair.size() != 2) {
						ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i));
						continue;
					}
					new_string = new_string.replace(p_placeholder.replace("_", pair[0].operator String()), pair[1].operator String());
				} else if (keyed) {
					new_string = new_string.replace(p_placeholder.replace("_", itos(i)), element.operator String());
				} else {
					new_string = new_string.replace_first(p_placeholder, element.operator String());
				}
			}
		} break;

		case Variant::DICTIONARY: {
			const Dictionary values = p_values;
			for (const KeyValuePair<Variant, Variant> &kv : values) {
				new_string = new_string.replace(p_placeholder.replace("_", kv.key.operator String()), kv.value.operator String());
			}
		} break;

		case Variant::OBJECT: {
			const Object *obj = p_values.get_validated_object();
			ERR_FAIL_NULL_V(obj, *this);
			List<PropertyInfo> properties;
			obj->get_property_list(&properties);
			for (const List<PropertyInfo>::Element *E = properties.front(); E; E = E->next()) {
				const String &name = E->get().name;
				new_string = new_string.replace(p_placeholder.replace("_", name), obj->get(name).operator String());
			}
		} break;

		default: {
			ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
		} break;
	}
	return new_string;
}

String String::with_line_numbers() const {
	const Vector<String> lines = split("\n", true, 0);
	String result;
	for (int64_t i = 0; i < lines.size(); i++) {
		const Variant values[2] = { Variant(i + 1), Variant(lines[i]) };
		if (i > 0) {
			result += "\n";
		}
		result += String("%4d | %s").sprintf(Span<Variant>(values, 2), nullptr);
	}
	return result;
}
