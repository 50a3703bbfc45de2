// What the user answers to the stand-in's modal interfaces (popup menus,
// message boxes, text and file dialogs). ORVEX_W32_ADAPTERS picks the
// adapters behind them:
// - unset or "null": no user is there; every dialog and menu is cancelled,
//   and the speech engine is the silent voice (no installed voices).
// - "test": answers are taken, oldest first, from the queue below; an empty
//   queue cancels.
// - "none": the dialog and speech components are missing (their creation
//   fails, as on a system without them).
// Thread-safe: file dialogs take their answers on their own threads.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace w32 {

enum class Adapters {
	NONE,
	NULL_USER,
	TEST,
};

// Read from the environment on every call, so tests can switch.
Adapters adapters();

struct Answer {
	// False: the user cancels (closes the menu or dialog).
	bool accept = false;
	// Menus: the chosen item's position. Message boxes: the pressed
	// button's id. File dialogs: the chosen filter (0-based).
	int choice = 0;
	// Text dialogs: the text typed.
	std::u16string text;
	// File dialogs: the chosen paths ("/" or "\" separated).
	std::vector<std::u16string> files;
	// File dialogs: custom control label -> chosen item (combo boxes) or
	// 0/1 (check buttons).
	std::map<std::u16string, int> options;
};

void push_answer(const Answer &p_answer);
void clear_answers();
// The next answer in "test" mode; a cancelling one otherwise.
Answer next_answer();

} // namespace w32
