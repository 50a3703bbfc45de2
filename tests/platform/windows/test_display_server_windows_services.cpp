// The display server's dialogs, menus, speech, embedding and system queries,
// answered through the stand-in's scripted user.
#include "platform/windows/display_server_windows.h"

#include "core/config/project_settings.h"
#include "core/object/message_queue.h"
#include "platform/windows/native_menu_windows.h"
#include "platform/windows/w32/w32_answers.h"
#include "platform/windows/w32/w32_dialogs.h"
#include "platform/windows/w32/w32_file_dialog.h"
#include "platform/windows/w32/w32_menu.h"
#include "platform/windows/w32/w32_services.h"
#include "tests/support/call_recorder.h"
#include "tests/support/test_os.h"
#include "tests/support/xvfb_server.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

String u8(const char *p_text) {
	String s;
	s.append_utf8(p_text);
	return s;
}

std::u16string u16(const char *p_text) {
	const Char16String c = u8(p_text).utf16();
	return std::u16string(c.get_data(), size_t(c.length()));
}

w32::Answer accept(int p_choice) {
	w32::Answer a;
	a.accept = true;
	a.choice = p_choice;
	return a;
}

class DisplayServerWindowsServicesTest : public ::testing::Test {
protected:
	static inline XvfbServer *xvfb = nullptr;
	ProjectSettings *settings = nullptr;
	MessageQueue *queue = nullptr;
	DisplayServerWindows *ds = nullptr;

	static void SetUpTestSuite() { xvfb = new XvfbServer(); }
	static void TearDownTestSuite() {
		delete xvfb;
		xvfb = nullptr;
	}

	void SetUp() override {
		if (!xvfb->is_running()) {
			GTEST_SKIP() << "No private X server for window tests: " << xvfb->failure();
		}
		if (!ProjectSettings::get_singleton()) {
			settings = memnew(ProjectSettings);
		}
		if (!MessageQueue::get_singleton()) {
			queue = memnew(MessageQueue);
		}
		setenv("ORVEX_W32_ADAPTERS", "test", 1);
		w32::clear_answers();
		Error err = FAILED;
		ds = dynamic_cast<DisplayServerWindows *>(DisplayServerWindows::create_func("dummy", DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, nullptr, Vector2i(320, 240), DisplayServer::SCREEN_PRIMARY, 0, 0, err));
		ASSERT_NE(ds, nullptr);
	}

	void TearDown() override {
		if (ds) {
			memdelete(ds);
		}
		if (queue) {
			memdelete(queue);
		}
		if (settings) {
			memdelete(settings);
		}
		unsetenv("ORVEX_W32_ADAPTERS");
		w32::clear_answers();
	}

	// Pumps until the record has p_calls calls, up to about two seconds.
	bool pump_until_called(const std::shared_ptr<CallRecord> &p_record, size_t p_calls = 1) {
		for (int i = 0; i < 200; i++) {
			ds->process_events();
			if (p_record->calls.size() >= p_calls) {
				return true;
			}
			usleep(10000);
		}
		return false;
	}

	HWND main_hwnd() const { return ds->window_get_hwnd(DisplayServer::MAIN_WINDOW_ID); }
};

TEST_F(DisplayServerWindowsServicesTest, MenuChoicesArriveAsMenuCommandsAndCallTheItem) {
	NativeMenu *menus = NativeMenu::get_singleton();
	ASSERT_EQ(menus, ds->get_native_menu());
	std::shared_ptr<CallRecord> chosen = std::make_shared<CallRecord>();
	const RID rid = menus->create_menu();
	menus->add_item(rid, "first", call_recorder(chosen), Callable(), 1);
	menus->add_item(rid, "second", call_recorder(chosen), Callable(), 2);

	w32::push_answer(accept(1));
	menus->popup(rid, Vector2i(5, 5));
	EXPECT_EQ(w32::last_popup().owner, main_hwnd());
	// The choice is a message to the owner window, delivered by the pump.
	EXPECT_TRUE(chosen->calls.empty());
	ASSERT_TRUE(pump_until_called(chosen));
	EXPECT_EQ(chosen->calls[0], std::vector<Variant>{ Variant(2) });

	// Closing the menu chooses nothing.
	menus->popup(rid, Vector2i(5, 5));
	ds->process_events();
	EXPECT_EQ(chosen->calls.size(), 1u);

	// A command for a freed menu is ignored.
	const HMENU freed = w32::last_popup().menu;
	menus->free_menu(rid);
	ErrorCapture capture;
	PostMessageW(main_hwnd(), WM_MENUCOMMAND, 0, LPARAM(freed));
	ds->process_events();
	EXPECT_EQ(capture.count_reports(), 0u);
	EXPECT_EQ(chosen->calls.size(), 1u);
}

TEST_F(DisplayServerWindowsServicesTest, MessageDialogsAnswerWithTheButtonIndex) {
	std::shared_ptr<CallRecord> answers = std::make_shared<CallRecord>();
	Vector<String> buttons;
	buttons.push_back("Yes");
	buttons.push_back("No");
	w32::push_answer(accept(101));
	EXPECT_EQ(ds->dialog_show("Title", "Question?", buttons, call_recorder(answers)), OK);
	ASSERT_EQ(answers->calls.size(), 1u);
	EXPECT_EQ(answers->calls[0], std::vector<Variant>{ Variant(1) });
	const w32::TaskDialogRecord shown = w32::last_task_dialog();
	EXPECT_EQ(shown.title, u"Title");
	EXPECT_EQ(shown.content, u"Question?");
	ASSERT_EQ(shown.buttons.size(), 2u);
	EXPECT_EQ(shown.buttons[0], std::make_pair(100, std::u16string(u"Yes")));
	EXPECT_EQ(shown.buttons[1], std::make_pair(101, std::u16string(u"No")));
	EXPECT_TRUE(shown.has_parent);

	// Without buttons of its own the dialog has the system's OK (id 1).
	w32::push_answer(accept(0));
	EXPECT_EQ(ds->dialog_show("T", "D", Vector<String>(), call_recorder(answers)), OK);
	EXPECT_EQ(answers->calls.back(), std::vector<Variant>{ Variant(-99) });

	// Nobody answers: the dialog fails and the callback is not called.
	EXPECT_EQ(ds->dialog_show("T", "D", buttons, call_recorder(answers)), FAILED);
	EXPECT_EQ(answers->calls.size(), 2u);

	answers->fail = true;
	w32::push_answer(accept(100));
	ErrorCapture capture;
	EXPECT_EQ(ds->dialog_show("T", "D", buttons, call_recorder(answers)), OK);
	EXPECT_TRUE(capture.contains("Failed to execute dialog callback:"));
}

TEST_F(DisplayServerWindowsServicesTest, TextDialogsHandTheTypedTextToTheCallback) {
	std::shared_ptr<CallRecord> texts = std::make_shared<CallRecord>();
	w32::Answer typed = accept(0);
	typed.text = u16("typed \xC3\xA9");
	w32::push_answer(typed);
	EXPECT_EQ(ds->dialog_input_text("Name", "", "partial", call_recorder(texts)), OK);
	ASSERT_EQ(texts->calls.size(), 1u);
	EXPECT_EQ(texts->calls[0], std::vector<Variant>{ Variant(u8("typed \xC3\xA9")) });

	// The dialog as it was built: its template and its layout (not
	// DPI-aware: client area 300 + 2 x 7 wide, OK button 65 x 20).
	const w32::DialogRecord dialog = w32::last_dialog();
	EXPECT_EQ(dialog.template_size, 206u);
	EXPECT_EQ(dialog.style, 0x80C008CEu);
	EXPECT_EQ(dialog.window_class, u"#32770");
	EXPECT_EQ(dialog.title, u"Name");
	EXPECT_EQ(dialog.rect.right - dialog.rect.left, 314);
	EXPECT_EQ(dialog.rect.bottom - dialog.rect.top, 64);
	ASSERT_EQ(dialog.controls.size(), 3u);
	EXPECT_EQ(dialog.controls[0].window_class, u"Button");
	EXPECT_EQ(dialog.controls[0].text, u"OK");
	EXPECT_EQ(dialog.controls[0].rect.right - dialog.controls[0].rect.left, 65);
	EXPECT_EQ(dialog.controls[0].rect.bottom - dialog.controls[0].rect.top, 20);
	EXPECT_EQ(dialog.controls[0].rect.left, 7 + 300 - 65);
	EXPECT_EQ(dialog.controls[1].window_class, u"Edit");
	EXPECT_EQ(dialog.controls[2].window_class, u"Static");

	// A description makes room for its lines above the edit.
	w32::push_answer(typed);
	EXPECT_EQ(ds->dialog_input_text("Name", "Your name, please:", "", call_recorder(texts)), OK);
	const w32::DialogRecord described = w32::last_dialog();
	EXPECT_EQ(described.controls[2].text, u"Your name, please:");
	EXPECT_GT(described.controls[2].rect.bottom - described.controls[2].rect.top, 7);
	EXPECT_EQ(described.controls[1].rect.top, described.controls[2].rect.bottom);

	// Cancel (nobody answers) closes it without calling back.
	EXPECT_EQ(ds->dialog_input_text("Name", "", "", call_recorder(texts)), OK);
	EXPECT_EQ(texts->calls.size(), 2u);
	EXPECT_EQ(w32::last_dialog().result, IDCANCEL);

	// An invalid callable is not called, and OK still closes the dialog.
	w32::push_answer(typed);
	EXPECT_EQ(ds->dialog_input_text("Name", "", "", Callable()), OK);
	EXPECT_EQ(w32::last_dialog().result, 0);
}

TEST_F(DisplayServerWindowsServicesTest, FileDialogsDeliverFilesFilterAndOptionsThroughThePump) {
	std::shared_ptr<CallRecord> results = std::make_shared<CallRecord>();
	Vector<String> filters;
	filters.push_back("*.png, *.jpg ; Images");
	filters.push_back("*.txt");
	filters.push_back(" ; Blank");
	w32::Answer chosen = accept(1);
	chosen.files = { u"/tmp/a.txt", u"/tmp/b.txt" };
	w32::push_answer(chosen);
	EXPECT_EQ(ds->file_dialog_show("Open", "/tmp", "start.txt", true, DisplayServer::FILE_DIALOG_MODE_OPEN_FILES, filters, call_recorder(results)), OK);
	ASSERT_TRUE(pump_until_called(results));
	ASSERT_EQ(results->calls[0].size(), 3u);
	EXPECT_EQ(results->calls[0][0], Variant(true));
	Vector<String> files;
	files.push_back("/tmp/a.txt");
	files.push_back("/tmp/b.txt");
	EXPECT_EQ(results->calls[0][1], Variant(files));
	EXPECT_EQ(results->calls[0][2], Variant(1));

	const w32::FileDialogRecord shown = w32::last_file_dialog();
	EXPECT_FALSE(shown.save);
	EXPECT_EQ(shown.title, u"Open");
	EXPECT_EQ(shown.file_name, u"start.txt");
	EXPECT_EQ(shown.folder, u"\\tmp");
	EXPECT_EQ(shown.options, DWORD(FOS_ALLOWMULTISELECT | FOS_FORCESHOWHIDDEN | FOS_FORCEFILESYSTEM));
	ASSERT_EQ(shown.filters.size(), 2u);
	EXPECT_EQ(shown.filters[0], std::make_pair(std::u16string(u"Images"), std::u16string(u"*.png;*.jpg")));
	EXPECT_EQ(shown.filters[1], std::make_pair(std::u16string(u"*.txt"), std::u16string(u"*.txt")));
	EXPECT_TRUE(shown.had_owner);
	EXPECT_EQ(GetCurrentProcessExplicitAppUserModelIDText().substr(0, 6), u"Orvex.");

	// Nobody answers: cancelled, three arguments, no files.
	EXPECT_EQ(ds->file_dialog_show("Save", "", "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, Vector<String>(), call_recorder(results)), OK);
	ASSERT_TRUE(pump_until_called(results, 2));
	EXPECT_EQ(results->calls[1], (std::vector<Variant>{ false, Vector<String>(), 0 }));
	EXPECT_TRUE(w32::last_file_dialog().save);
	ASSERT_EQ(w32::last_file_dialog().filters.size(), 1u);
	EXPECT_EQ(w32::last_file_dialog().filters[0].second, u"*.*");
	EXPECT_EQ(w32::last_file_dialog().filters[0].first, u"All Files (*.*)");

	// A mode past the last fails at once and starts nothing.
	{
		ErrorCapture capture;
		EXPECT_EQ(ds->file_dialog_show("X", "", "", false, DisplayServer::FileDialogMode(5), Vector<String>(), call_recorder(results)), FAILED);
		EXPECT_TRUE(capture.contains("FILE_DIALOG_MODE_SAVE_MAX"));
	}
	for (int i = 0; i < 10; i++) {
		ds->process_events();
	}
	EXPECT_EQ(results->calls.size(), 2u);
}

TEST_F(DisplayServerWindowsServicesTest, FileDialogOptionsComeBackAsSelectedAndRootsConfine) {
	std::shared_ptr<CallRecord> results = std::make_shared<CallRecord>();
	VXTypedArray<Dictionary> options;
	Dictionary format;
	format["name"] = "Format";
	Vector<String> values;
	values.push_back("PNG");
	values.push_back("JPG");
	format["values"] = values;
	format["default"] = 1;
	Dictionary flag;
	flag["name"] = "Flag";
	flag["values"] = Vector<String>();
	flag["default"] = 0;
	Dictionary incomplete;
	incomplete["name"] = "Ignored";
	incomplete["values"] = Vector<String>();
	options.push_back(format);
	options.push_back(flag);
	options.push_back(incomplete);

	const std::filesystem::path base = std::filesystem::temp_directory_path() / ("w32svc_root_" + std::to_string(getpid()));
	std::filesystem::create_directories(base / "game" / "sub");
	std::filesystem::create_directories(base / "game2");
	const String root = u8((base / "game").string().c_str());

	// Untouched options keep their defaults.
	w32::Answer inside = accept(0);
	inside.files = { u16(((base / "game" / "sub" / "a.png").string()).c_str()) };
	w32::push_answer(inside);
	EXPECT_EQ(ds->file_dialog_with_options_show("Save", "", root, "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, Vector<String>(), options, call_recorder(results)), OK);
	ASSERT_TRUE(pump_until_called(results));
	ASSERT_EQ(results->calls[0].size(), 4u);
	EXPECT_EQ(results->calls[0][0], Variant(true));
	Dictionary defaults;
	defaults["Format"] = 1;
	defaults["Flag"] = false;
	EXPECT_EQ(results->calls[0][3], Variant(defaults));
	const w32::FileDialogRecord shown = w32::last_file_dialog();
	EXPECT_EQ(shown.combos.size(), 1u);
	EXPECT_EQ(shown.combos.at(u"Format"), (std::vector<std::u16string>{ u"PNG", u"JPG" }));
	EXPECT_EQ(shown.checks.size(), 1u);
	EXPECT_TRUE(shown.checks.count(u"Flag"));

	// The user's selections come back.
	inside.options = { { u"Format", 0 }, { u"Flag", 1 } };
	w32::push_answer(inside);
	ds->file_dialog_with_options_show("Save", "", root, "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, Vector<String>(), options, call_recorder(results));
	ASSERT_TRUE(pump_until_called(results, 2));
	Dictionary picked;
	picked["Format"] = 0;
	picked["Flag"] = true;
	EXPECT_EQ(results->calls[1][3], Variant(picked));

	// A folder beside the root that only shares its name's beginning is
	// outside it: the dialog does not go there.
	w32::Answer outside = accept(0);
	outside.files = { u16(((base / "game2" / "a.png").string()).c_str()) };
	w32::push_answer(outside);
	ds->file_dialog_with_options_show("Save", "", root, "", false, DisplayServer::FILE_DIALOG_MODE_SAVE_FILE, Vector<String>(), options, call_recorder(results));
	ASSERT_TRUE(pump_until_called(results, 3));
	EXPECT_EQ(results->calls[2][0], Variant(false));
	EXPECT_EQ(results->calls[2][1], Variant(Vector<String>()));
	std::filesystem::remove_all(base);
}

TEST_F(DisplayServerWindowsServicesTest, AppIdsFollowTheProjectNameAndVersion) {
	ProjectSettings *ps = ProjectSettings::get_singleton();
	struct Case {
		const char *name;
		const char *version;
		const char *expected;
	};
	const Case cases[] = {
		{ "my game", "1.2", "Orvex.MyGame.1.2" },
		{ "my game", "", "Orvex.MyGame.0" },
		{ "a/b", "1", "Orvex.A_b.1" },
	};
	for (const Case &c : cases) {
		ps->set_setting("application/config/name", c.name);
		ps->set_setting("application/config/version", c.version);
		EXPECT_EQ(DisplayServerWindows::get_app_id(), c.expected) << c.name;
	}
	// Long names keep the first 120 - (version length) characters.
	ps->set_setting("application/config/name", String("x").repeat(200));
	ps->set_setting("application/config/version", "1.0");
	EXPECT_EQ(DisplayServerWindows::get_app_id().length(), String("Orvex.").length() + 117 + 4);
	ps->set_setting("application/config/name", Variant());
	ps->set_setting("application/config/version", Variant());
}

TEST_F(DisplayServerWindowsServicesTest, SpeechIsMadeOnFirstUse) {
	EXPECT_FALSE(ds->tts_is_speaking());
	EXPECT_TRUE(ds->tts_get_voices().is_empty());
	std::shared_ptr<CallRecord> ended = std::make_shared<CallRecord>();
	ds->tts_set_utterance_callback(DisplayServer::TTS_UTTERANCE_ENDED, call_recorder(ended));
	ds->tts_speak("hello", "", 50, 1.f, 1.f, 42);
	// The pump starts it and delivers its end, deferred to the message queue.
	ds->process_events();
	ds->process_events();
	EXPECT_FALSE(ds->tts_is_speaking());
	EXPECT_TRUE(ended->calls.empty());
	MessageQueue::get_singleton()->flush();
	ASSERT_EQ(ended->calls.size(), 1u);
	EXPECT_EQ(ended->calls[0], std::vector<Variant>{ Variant(42) });
}

TEST_F(DisplayServerWindowsServicesTest, EmbeddingMovesShowsAndForgetsAWindow) {
	// This process's sub-window stands for another program's window.
	const DisplayServer::WindowID sub = ds->create_sub_window(DisplayServer::WINDOW_MODE_WINDOWED, DisplayServer::VSYNC_ENABLED, 0, Rect2i(0, 0, 50, 50), false, DisplayServer::MAIN_WINDOW_ID);
	ASSERT_NE(sub, DisplayServer::INVALID_WINDOW_ID);
	const HWND foreign = ds->window_get_hwnd(sub);
	const int64_t pid = getpid();
	EXPECT_EQ(ds->request_close_embedded_process(pid), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(ds->remove_embedded_process(pid), ERR_DOES_NOT_EXIST);
	{
		ErrorCapture capture;
		EXPECT_EQ(ds->embed_process(99, pid, Rect2i(0, 0, 200, 200), true, false), FAILED);
		EXPECT_TRUE(capture.contains("Condition \"!windows.has(p_window)\" is true."));
	}
	EXPECT_EQ(ds->embed_process(DisplayServer::MAIN_WINDOW_ID, pid + 100000, Rect2i(0, 0, 200, 200), true, false), ERR_DOES_NOT_EXIST);

	// 100 pixels wide is too small to show: moved but hidden.
	EXPECT_EQ(ds->embed_process(DisplayServer::MAIN_WINDOW_ID, pid, Rect2i(10, 20, 100, 150), true, false), OK);
	RECT rect;
	GetWindowRect(foreign, &rect);
	EXPECT_EQ(rect.left, 10);
	EXPECT_EQ(rect.right - rect.left, 100);
	EXPECT_FALSE(IsWindowVisible(foreign));
	EXPECT_EQ(ds->embed_process(DisplayServer::MAIN_WINDOW_ID, pid, Rect2i(10, 20, 101, 101), true, false), OK);
	EXPECT_TRUE(IsWindowVisible(foreign));
	EXPECT_EQ(ds->remove_embedded_process(pid), OK);
	EXPECT_EQ(ds->request_close_embedded_process(pid), ERR_DOES_NOT_EXIST);
}

TEST_F(DisplayServerWindowsServicesTest, SystemQueriesAnswerWhatThisSystemCanTell) {
	EXPECT_FALSE(ds->is_dark_mode_supported());
	EXPECT_FALSE(ds->is_dark_mode());
	EXPECT_EQ(ds->get_accent_color(), Color(0, 0, 0, 0));
	EXPECT_EQ(ds->get_base_color(), Color(0, 0, 0, 0));
	EXPECT_EQ(ds->accessibility_should_increase_contrast(), -1);
	EXPECT_EQ(ds->accessibility_should_reduce_animation(), -1);
	EXPECT_EQ(ds->accessibility_should_reduce_transparency(), -1);
	EXPECT_EQ(ds->accessibility_screen_reader_active(), 0);
	HANDLE narrator = CreateMutexW(nullptr, FALSE, u"NarratorRunning");
	EXPECT_EQ(ds->accessibility_screen_reader_active(), 1);
	CloseMutex(narrator);
	EXPECT_EQ(ds->accessibility_screen_reader_active(), 0);

	// Setting changes call the theme callback.
	std::shared_ptr<CallRecord> changed = std::make_shared<CallRecord>();
	ds->set_system_theme_change_callback(call_recorder(changed));
	PostMessageW(main_hwnd(), WM_SETTINGCHANGE, 0, 0);
	ASSERT_TRUE(pump_until_called(changed));
	EXPECT_TRUE(changed->calls[0].empty());

	struct Case {
		const char *id;
		Vector2i expected;
	};
	for (const Case c : { Case{ "PCI\\VEN_10DE&DEV_1C82&SUBSYS_11BF1043&REV_A1", Vector2i(0x10DE, 0x1C82) }, Case{ "PCI\\VEN_1002&DEV_E20B&SUBSYS_0", Vector2i(0x1002, 0xE20B) }, Case{ "garbage", Vector2i() }, Case{ "PCI\\VEN_XYZ&DEV_1", Vector2i() } }) {
		EXPECT_EQ(DisplayServerWindows::parse_pnp_device_id(c.id), c.expected) << c.id;
	}
	EXPECT_EQ(DisplayServerWindows::_get_device_ids_from_wmi("Some Adapter"), Vector2i());
}

} // namespace
