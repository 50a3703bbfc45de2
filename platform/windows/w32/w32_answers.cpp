#include "platform/windows/w32/w32_answers.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace w32 {

namespace {
std::mutex answers_lock;
std::deque<Answer> answers;
} // namespace

Adapters adapters() {
	const char *v = getenv("ORVEX_W32_ADAPTERS");
	if (v && strcmp(v, "test") == 0) {
		return Adapters::TEST;
	}
	if (v && strcmp(v, "none") == 0) {
		return Adapters::NONE;
	}
	return Adapters::NULL_USER;
}

void push_answer(const Answer &p_answer) {
	std::lock_guard<std::mutex> guard(answers_lock);
	answers.push_back(p_answer);
}

void clear_answers() {
	std::lock_guard<std::mutex> guard(answers_lock);
	answers.clear();
}

Answer next_answer() {
	if (adapters() != Adapters::TEST) {
		return Answer();
	}
	std::lock_guard<std::mutex> guard(answers_lock);
	if (answers.empty()) {
		return Answer();
	}
	Answer a = answers.front();
	answers.pop_front();
	return a;
}

} // namespace w32
