#include "core/math/rect2i.h"

void Rect2i::_report_negative_size(const char *p_function, const char *p_file, int p_line) {
	_err_print_error(p_function, p_file, p_line, "Rect2i size is negative, this is not supported. Use Rect2i.abs() to get a Rect2i with a positive size.");
}
