// Records every error report made while it lives, with the fields the
// printed line leaves out (the condition text when a message is given).
#pragma once

#include "core/error_reporting/error_macros.h"

#include <string>
#include <vector>

struct Report {
	std::string function;
	std::string file;
	std::string error;
	std::string message;
};

class ReportRecorder {
	ErrorHandlerList handler;

	static void record(void *p_self, const char *p_function, const char *p_file, int, const char *p_error, const char *p_message, bool, ErrorType) {
		static_cast<ReportRecorder *>(p_self)->reports.push_back({ p_function, p_file, p_error, p_message });
	}

public:
	std::vector<Report> reports;

	ReportRecorder() {
		handler.errfunc = &ReportRecorder::record;
		handler.userdata = this;
		add_error_handler(&handler);
	}
	~ReportRecorder() { remove_error_handler(&handler); }

	// The report's file without its extension.
	static std::string stem(const std::string &p_file) {
		const size_t dot = p_file.rfind('.');
		return dot == std::string::npos ? p_file : p_file.substr(0, dot);
	}
};
