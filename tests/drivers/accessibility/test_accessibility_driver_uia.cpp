#include "tests/drivers/accessibility/accessibility_driver_fixture.h"

#include "core/math/transform_2d.h"
#include "core/variant/dictionary.h"

namespace {

const char *const UPDATE_PASS_MESSAGE = "Accessibility updates are only allowed inside the NOTIFICATION_ACCESSIBILITY_UPDATE notification.";

} // namespace

// --- Windows and elements ------------------------------------------------------------

TEST_F(AccessibilityDriverTest, WindowRootReachesTheClientAsABusyPlaceholderThenItsProperties) {
	const AccessibilityNode *placeholder = seen(root());
	ASSERT_NE(placeholder, nullptr);
	EXPECT_EQ(adapter(0)->get_root(), root().get_id());
	EXPECT_EQ(placeholder->role, AccessibilityAdapterRole::WINDOW);
	EXPECT_EQ(placeholder->get_text(AccessibilityText::LABEL), "Orvex Engine");
	EXPECT_TRUE(placeholder->has_flag(AccessibilityNodeFlag::BUSY));

	pass0([&] { driver->accessibility_update_set_name(root(), "Main"); });
	const AccessibilityNode *node = seen(root());
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->get_text(AccessibilityText::LABEL), "Main ");
	EXPECT_FALSE(node->has_flag(AccessibilityNodeFlag::BUSY));
	EXPECT_EQ(pass_body.windows_seen, (std::vector<int64_t> { 0, 1 }));
}

TEST_F(AccessibilityDriverTest, WindowCreationIsRefusedTwiceAndRolledBackWhenNoAdapterAttaches) {
	const RID first_root = root(0);
	{
		ErrorCapture errors;
		EXPECT_FALSE(driver->window_create(0, &native_windows[1]));
		EXPECT_TRUE(errors.contains("Condition \"windows.has(p_window_id)\" is true. Returning: false"));
	}
	EXPECT_EQ(root(0), first_root);
	EXPECT_EQ(adapter(0)->get_handle(), &native_windows[0]);

	// No native window: the adapter cannot attach, the window is not kept.
	EXPECT_FALSE(driver->window_create(5, nullptr));
	ErrorCapture errors;
	EXPECT_FALSE(driver->accessibility_get_window_root(5).is_valid());
	EXPECT_TRUE(errors.contains("Parameter \"wd\" is null."));
	driver->accessibility_set_window_focused(5, true);
	driver->window_destroy(5);
	EXPECT_EQ(errors.count_reports(), 3u);
}

TEST_F(AccessibilityDriverTest, ElementsAreCreatedAtAnyTimeAndFreedOnlyOutsideThePass) {
	const RID button = driver->accessibility_create_sub_element(root(), DisplayServer::ROLE_BUTTON, -1);
	const RID label = driver->accessibility_create_sub_element(button, DisplayServer::ROLE_STATIC_TEXT, -1);
	EXPECT_TRUE(driver->accessibility_has_element(button));
	EXPECT_TRUE(driver->accessibility_has_element(label));

	pass0([&] {
		// The root is sent again, now listing its new child.
		driver->accessibility_update_set_name(root(), "r");
		ErrorCapture errors;
		driver->accessibility_free_element(button);
		EXPECT_TRUE(errors.contains("Element can't be removed inside NOTIFICATION_ACCESSIBILITY_UPDATE notification."));
	});
	EXPECT_TRUE(driver->accessibility_has_element(label));
	ASSERT_NE(seen(root()), nullptr);
	EXPECT_EQ(seen(root())->list(AccessibilityRelationList::CHILDREN).size(), 1u);
	ASSERT_NE(seen(label), nullptr);
	EXPECT_EQ(seen(label)->role, AccessibilityAdapterRole::LABEL);

	driver->accessibility_free_element(button);
	EXPECT_FALSE(driver->accessibility_has_element(button));
	EXPECT_FALSE(driver->accessibility_has_element(label));
	// Freeing again, or an id never handed out, is silent.
	ErrorCapture errors;
	driver->accessibility_free_element(button);
	driver->accessibility_free_element(RID());
	EXPECT_EQ(errors.count_reports(), 0u);

	// The root lists no child any more in its next update.
	pass0([&] { driver->accessibility_update_set_name(root(), "r"); });
	EXPECT_TRUE(seen(root())->list(AccessibilityRelationList::CHILDREN).is_empty());
	EXPECT_EQ(seen(button), nullptr);
}

TEST_F(AccessibilityDriverTest, SubElementsKeepTheirInsertionOrderAndAnIndexOutOfRangeStillListsThem) {
	const RID a = driver->accessibility_create_sub_element(root(), DisplayServer::ROLE_BUTTON, -1);
	const RID b = driver->accessibility_create_sub_element(root(), DisplayServer::ROLE_BUTTON, 0);
	const RID c = driver->accessibility_create_sub_element(root(), DisplayServer::ROLE_BUTTON, 1);
	RID d;
	{
		ErrorCapture errors;
		d = driver->accessibility_create_sub_element(root(), DisplayServer::ROLE_BUTTON, 9);
		EXPECT_EQ(errors.count_reports(), 1u);
	}
	ASSERT_TRUE(d.is_valid());
	pass0([&] { driver->accessibility_update_set_name(root(), "r"); });
	const LocalVector<AccessibilityNodeId> &children = seen(root())->list(AccessibilityRelationList::CHILDREN);
	ASSERT_EQ(children.size(), 4u);
	EXPECT_EQ(children[0], b.get_id());
	EXPECT_EQ(children[1], c.get_id());
	EXPECT_EQ(children[2], a.get_id());
	// Appended, so it goes with its parent.
	EXPECT_EQ(children[3], d.get_id());

	ErrorCapture errors;
	EXPECT_FALSE(driver->accessibility_create_sub_element(RID::from_uint64(12345), DisplayServer::ROLE_BUTTON, -1).is_valid());
	EXPECT_TRUE(errors.contains("Parameter \"parent_ae\" is null."));
	// A free-standing element of an unknown window cannot own sub-elements.
	const RID loose = driver->accessibility_create_element(7, DisplayServer::ROLE_PANEL);
	EXPECT_FALSE(driver->accessibility_create_sub_element(loose, DisplayServer::ROLE_BUTTON, -1).is_valid());
	EXPECT_TRUE(errors.contains("Parameter \"wd\" is null."));
	driver->accessibility_free_element(loose);
}

TEST_F(AccessibilityDriverTest, DestroyingAWindowFreesEveryElementOfIt) {
	const RID sub = driver->accessibility_create_sub_element(root(1), DisplayServer::ROLE_PANEL, -1);
	const RID subsub = driver->accessibility_create_sub_element(sub, DisplayServer::ROLE_BUTTON, -1);
	const RID loose = driver->accessibility_create_element(1, DisplayServer::ROLE_LIST);
	const RID other = driver->accessibility_create_element(0, DisplayServer::ROLE_LIST);
	const RID window_root = root(1);
	void *handle = &native_windows[1];

	driver->window_destroy(1);
	for (const RID &id : { window_root, sub, subsub, loose }) {
		EXPECT_FALSE(driver->accessibility_has_element(id));
	}
	EXPECT_TRUE(driver->accessibility_has_element(other));
	EXPECT_EQ(AccessibilityAdapter::find(handle), nullptr);
	driver->accessibility_free_element(other);
	// The id can be registered again.
	EXPECT_TRUE(driver->window_create(1, handle));
}

TEST_F(AccessibilityDriverTest, MetaIsWrittenInThePassAndReadAtAnyTime) {
	const RID id = make_child();
	EXPECT_EQ(driver->accessibility_element_get_meta(id), Variant());
	{
		ErrorCapture errors;
		driver->accessibility_element_set_meta(id, 5);
		EXPECT_TRUE(errors.contains(UPDATE_PASS_MESSAGE));
	}
	pass0([&] { driver->accessibility_element_set_meta(id, 5); });
	EXPECT_EQ(driver->accessibility_element_get_meta(id), Variant(5));
	ErrorCapture errors;
	EXPECT_EQ(driver->accessibility_element_get_meta(RID()), Variant());
	EXPECT_TRUE(errors.contains("Parameter \"ae\" is null."));
}

// --- Update pass -------------------------------------------------------------------------

TEST_F(AccessibilityDriverTest, AnInvalidCallableBuildsNothing) {
	const uint32_t before = adapter(0)->get_update_count();
	ErrorCapture errors;
	driver->accessibility_update_if_active(Callable());
	EXPECT_TRUE(errors.contains("Condition \"!p_callable.is_valid()\" is true."));
	EXPECT_EQ(adapter(0)->get_update_count(), before);
}

TEST_F(AccessibilityDriverTest, AWindowWithoutAClientKeepsItsQueuedElementsForALaterPass) {
	adapter(1)->set_client_active(false);
	const RID id = driver->accessibility_create_sub_element(root(1), DisplayServer::ROLE_BUTTON, -1);
	pass([&](int64_t p_window) { EXPECT_NE(p_window, 1) << "window 1 has no client"; });
	EXPECT_EQ(pass_body.windows_seen, (std::vector<int64_t> { 0 }));
	EXPECT_EQ(seen(id, 1), nullptr);

	adapter(1)->set_client_active(true);
	pass([&](int64_t p_window) {
		if (p_window == 1) {
			driver->accessibility_update_set_name(root(1), "second");
		}
	});
	ASSERT_NE(seen(id, 1), nullptr);
	EXPECT_EQ(seen(id, 1)->role, AccessibilityAdapterRole::BUTTON);
}

TEST_F(AccessibilityDriverTest, AWindowOpenedDuringThePassJoinsTheNextPass) {
	int third = 0;
	pass([&](int64_t p_window) {
		if (p_window == 0) {
			ASSERT_TRUE(driver->window_create(2, &third));
			AccessibilityAdapter::find(&third)->set_client_active(true);
		}
	});
	EXPECT_EQ(pass_body.windows_seen, (std::vector<int64_t> { 0, 1 }));
	pass_body.windows_seen.clear();
	pass();
	EXPECT_EQ(pass_body.windows_seen, (std::vector<int64_t> { 0, 1, 2 }));
	driver->window_destroy(2);
}

TEST_F(AccessibilityDriverTest, AFreeStandingElementEntersTheTreeOnlyWhenTouchedAndListed) {
	const RID loose = driver->accessibility_create_element(0, DisplayServer::ROLE_CHECK_BOX);
	const uint32_t nodes = adapter(0)->get_node_count();
	pass0([] {});
	EXPECT_EQ(adapter(0)->get_node_count(), nodes);

	pass0([&] {
		driver->accessibility_update_set_name(loose, "Agree");
		driver->accessibility_update_add_child(root(), loose);
	});
	ASSERT_NE(seen(loose), nullptr);
	EXPECT_EQ(seen(loose)->role, AccessibilityAdapterRole::CHECK_BOX);
	EXPECT_EQ(seen(loose)->get_text(AccessibilityText::LABEL), "Agree ");
	driver->accessibility_free_element(loose);
}

TEST_F(AccessibilityDriverTest, FocusFallsBackToTheWindowRoot) {
	const RID button = make_child();
	const RID elsewhere = driver->accessibility_create_sub_element(root(1), DisplayServer::ROLE_BUTTON, -1);
	adapter(0)->take_events();

	struct Case {
		const char *what;
		RID focus;
		RID expected;
	};
	const RID freed = make_child();
	driver->accessibility_free_element(freed);
	const Case cases[] = {
		{ "own element", button, button },
		{ "element of another window", elsewhere, root() },
		{ "freed element", freed, root() },
		{ "null", RID(), root() },
	};
	for (const Case &c : cases) {
		pass0([&] { driver->accessibility_update_set_focus(c.focus); });
		EXPECT_EQ(adapter(0)->get_focus(), c.expected.get_id()) << c.what;
	}
	// The move to the button and back to the root reached the client.
	const LocalVector<AccessibilityEvent> events = adapter(0)->take_events();
	ASSERT_EQ(events.size(), 2u);
	EXPECT_EQ(events[0].node, button.get_id());
	EXPECT_EQ(events[1].node, root().get_id());

	ErrorCapture errors;
	driver->accessibility_update_set_focus(button);
	EXPECT_TRUE(errors.contains(UPDATE_PASS_MESSAGE));
}

TEST_F(AccessibilityDriverTest, PropertyWritesOutsideThePassAreRefusedAndChangeNothing) {
	const RID id = make_child();
	const uint32_t updates = adapter(0)->get_update_count();
	using Write = std::function<void()>;
	const Write writes[] = {
		[&] { driver->accessibility_update_set_name(id, "x"); },
		[&] { driver->accessibility_update_set_role(id, DisplayServer::ROLE_LINK); },
		[&] { driver->accessibility_update_set_bounds(id, Rect2(0, 0, 1, 1)); },
		[&] { driver->accessibility_update_add_action(id, DisplayServer::ACTION_CLICK, Callable()); },
		[&] { driver->accessibility_update_set_flag(id, DisplayServer::FLAG_HIDDEN, true); },
		[&] { driver->accessibility_update_add_child(id, root()); },
		[&] { driver->accessibility_update_set_text_selection(id, id, 0, id, 0); },
		[&] { driver->accessibility_update_set_color_value(id, Color(1, 0, 0, 1)); },
	};
	for (const Write &write : writes) {
		ErrorCapture errors;
		write();
		EXPECT_TRUE(errors.contains(UPDATE_PASS_MESSAGE));
	}
	// Nothing was queued: the next pass sends only what it writes.
	pass0([] {});
	EXPECT_EQ(adapter(0)->get_update_count(), updates + 1);
	EXPECT_EQ(seen(id)->role, AccessibilityAdapterRole::BUTTON);
	EXPECT_FALSE(seen(id)->has_text(AccessibilityText::LABEL));

	// An unknown element inside the pass.
	pass0([&] {
		ErrorCapture errors;
		driver->accessibility_update_set_name(RID::from_uint64(99999), "x");
		EXPECT_TRUE(errors.contains("Parameter \"ae\" is null."));
	});
}

// --- Properties ---------------------------------------------------------------------------

TEST_F(AccessibilityDriverTest, PropertiesLandOnTheNodeTheClientReceives) {
	const RID id = make_child();
	const RID other = make_child();
	AccessibilityActionSink sink;
	pass0([&] {
		driver->accessibility_update_set_role(id, DisplayServer::ROLE_SLIDER);
		driver->accessibility_update_set_name(id, "Volume");
		driver->accessibility_update_set_extra_info(id, "left");
		driver->accessibility_update_set_description(id, "How loud");
		driver->accessibility_update_set_tooltip(id, "Drag");
		driver->accessibility_update_set_bounds(id, Rect2(10, 20, 30, 40));
		driver->accessibility_update_set_transform(id, Transform2D(1, 2, 3, 4, 5, 6));
		driver->accessibility_update_set_num_value(id, 0.25);
		driver->accessibility_update_set_num_range(id, 0, 1);
		driver->accessibility_update_set_num_step(id, 0.05);
		driver->accessibility_update_set_num_jump(id, 0.2);
		driver->accessibility_update_set_scroll_x_range(id, -1, 2);
		driver->accessibility_update_set_scroll_y(id, 7);
		driver->accessibility_update_set_flag(id, DisplayServer::FLAG_DISABLED, true);
		driver->accessibility_update_set_flag(id, DisplayServer::FLAG_TOUCH_PASSTHROUGH, true);
		driver->accessibility_update_set_flag(id, DisplayServer::FLAG_TOUCH_PASSTHROUGH, false);
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_INCREMENT, sink.callable());
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_DECREMENT, sink.callable());
		driver->accessibility_update_set_table_cell_position(id, 2, 3);
		driver->accessibility_update_set_table_cell_span(id, 1, -4);
		driver->accessibility_update_set_list_item_selected(id, false);
		driver->accessibility_update_set_checked(id, true);
		driver->accessibility_update_set_live(id, DisplayServer::LIVE_ASSERTIVE);
		driver->accessibility_update_set_popup_type(id, DisplayServer::POPUP_DIALOG);
		driver->accessibility_update_set_text_align(id, HORIZONTAL_ALIGNMENT_FILL);
		driver->accessibility_update_set_text_decorations(id, true, false, true);
		driver->accessibility_update_set_text_orientation(id, true);
		driver->accessibility_update_set_list_orientation(id, false);
		driver->accessibility_update_set_language(id, "");
		driver->accessibility_update_set_url(id, "https://example.org");
		driver->accessibility_update_set_color_value(id, Color(1, 0.5, 0, 1));
		driver->accessibility_update_set_member_of(id, other);
		driver->accessibility_update_add_related_labeled_by(id, other);
		driver->accessibility_update_add_related_labeled_by(id, other);
		driver->accessibility_update_add_custom_action(id, 7, "");
		driver->accessibility_update_add_custom_action(id, 8, "Reset");
	});
	const AccessibilityNode *node = seen(id);
	ASSERT_NE(node, nullptr);
	EXPECT_EQ(node->role, AccessibilityAdapterRole::SLIDER);
	EXPECT_EQ(node->get_text(AccessibilityText::LABEL), "Volume left");
	EXPECT_EQ(node->get_text(AccessibilityText::DESCRIPTION), "How loud");
	EXPECT_EQ(node->get_text(AccessibilityText::TOOLTIP), "Drag");
	EXPECT_EQ(*node->bounds, (AccessibilityRect { 10, 20, 40, 60 }));
	ASSERT_TRUE(node->transform.has_value());
	EXPECT_EQ(node->transform->size(), 6);
	EXPECT_EQ((*node->transform)[4], 5.0);
	EXPECT_EQ(node->reals[int(AccessibilityReal::NUMERIC_VALUE)], 0.25);
	EXPECT_EQ(node->reals[int(AccessibilityReal::MAX_NUMERIC_VALUE)], 1.0);
	EXPECT_EQ(node->reals[int(AccessibilityReal::NUMERIC_VALUE_JUMP)], 0.2);
	EXPECT_EQ(node->reals[int(AccessibilityReal::SCROLL_X_MIN)], -1.0);
	EXPECT_EQ(node->reals[int(AccessibilityReal::SCROLL_Y)], 7.0);
	EXPECT_FALSE(node->reals[int(AccessibilityReal::SCROLL_X)].has_value());
	EXPECT_TRUE(node->has_flag(AccessibilityNodeFlag::DISABLED));
	EXPECT_FALSE(node->has_flag(AccessibilityNodeFlag::TOUCH_TRANSPARENT));
	EXPECT_TRUE(node->supports_action(AccessibilityAdapterAction::INCREMENT));
	EXPECT_TRUE(node->supports_action(AccessibilityAdapterAction::DECREMENT));
	EXPECT_EQ(node->get_action_count(), 2);
	EXPECT_EQ(node->counts[int(AccessibilityCount::ROW_INDEX)], 2u);
	EXPECT_EQ(node->counts[int(AccessibilityCount::COLUMN_INDEX)], 3u);
	// A negative span reaches the client as 0, not as a huge count.
	EXPECT_EQ(node->counts[int(AccessibilityCount::COLUMN_SPAN)], 0u);
	EXPECT_EQ(node->selected, false);
	EXPECT_EQ(node->toggled, AccessibilityToggled::TOGGLED);
	EXPECT_EQ(node->live, AccessibilityLive::ASSERTIVE);
	EXPECT_EQ(node->popup, AccessibilityPopup::DIALOG);
	EXPECT_EQ(node->text_align, AccessibilityTextAlign::JUSTIFY);
	EXPECT_EQ(node->decorations[int(AccessibilityDecoration::UNDERLINE)], AccessibilityDecorationStyle::SOLID);
	EXPECT_EQ(node->decorations[int(AccessibilityDecoration::OVERLINE)], AccessibilityDecorationStyle::SOLID);
	EXPECT_FALSE(node->decorations[int(AccessibilityDecoration::LINE_THROUGH)].has_value());
	EXPECT_EQ(node->text_direction, AccessibilityTextDirection::TOP_TO_BOTTOM);
	EXPECT_EQ(node->orientation, AccessibilityOrientation::HORIZONTAL);
	EXPECT_TRUE(node->has_text(AccessibilityText::LANGUAGE));
	EXPECT_EQ(node->get_text(AccessibilityText::LANGUAGE), "");
	EXPECT_EQ(node->get_text(AccessibilityText::URL), "https://example.org");
	// 0.5 × 255 = 127.5 rounds away from zero.
	EXPECT_EQ(node->colors[int(AccessibilityColor::COLOR_VALUE)], 0xFF8000FFu);
	EXPECT_EQ(node->relations[int(AccessibilityRelation::MEMBER_OF)], other.get_id());
	EXPECT_EQ(node->list(AccessibilityRelationList::LABELLED_BY).size(), 2u);
	ASSERT_EQ(node->custom_actions.size(), 2u);
	EXPECT_STREQ(node->custom_actions[0].description.get_data(), "Custom Action 7");
	EXPECT_EQ(node->custom_actions[1].id, 8);

	// Only role, label and callables outlive the pass.
	pass0([&] { driver->accessibility_update_set_description(id, ""); });
	node = seen(id);
	EXPECT_EQ(node->role, AccessibilityAdapterRole::SLIDER);
	EXPECT_EQ(node->get_text(AccessibilityText::LABEL), "Volume left");
	EXPECT_FALSE(node->has_text(AccessibilityText::DESCRIPTION));
	EXPECT_FALSE(node->bounds.has_value());
	EXPECT_EQ(node->actions, 0u);
}

TEST_F(AccessibilityDriverTest, LabelJoinsNameAndExtraInfoWithOneSpace) {
	struct Case {
		const char *name;
		const char *extra;
		const char *label; // Null: no label.
	};
	const Case cases[] = {
		{ "Play", "", "Play " },
		{ "", "Volume", " Volume" },
		{ "", "", nullptr },
		{ "A", "B", "A B" },
	};
	const RID id = make_child();
	for (const Case &c : cases) {
		pass0([&] {
			driver->accessibility_update_set_name(id, c.name);
			driver->accessibility_update_set_extra_info(id, c.extra);
		});
		const AccessibilityNode *node = seen(id);
		if (c.label) {
			EXPECT_EQ(node->get_text(AccessibilityText::LABEL), c.label) << c.name << "|" << c.extra;
		} else {
			EXPECT_FALSE(node->has_text(AccessibilityText::LABEL));
		}
	}
	// A node created by a later pass starts with the stored label.
	pass0([&] { driver->accessibility_update_set_name(id, "Kept"); });
	pass0([&] { driver->accessibility_update_set_tooltip(id, "t"); });
	EXPECT_EQ(seen(id)->get_text(AccessibilityText::LABEL), "Kept B");
}

TEST_F(AccessibilityDriverTest, ValueCarriesTheUtf8LengthOfEachCharacter) {
	const RID id = make_child();
	pass0([&] { driver->accessibility_update_set_value(id, String(U"c\u00e9abc")); });
	const AccessibilityNode *node = seen(id);
	ASSERT_TRUE(node->character_lengths.has_value());
	const Vector<uint8_t> &lengths = *node->character_lengths;
	ASSERT_EQ(lengths.size(), 5);
	const uint8_t expected[] = { 1, 2, 1, 1, 1 };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(lengths[i], expected[i]) << i;
	}
	EXPECT_EQ(node->texts[int(AccessibilityText::VALUE)]->length(), 6);

	pass0([&] {
		driver->accessibility_update_set_value(id, "x");
		driver->accessibility_update_set_value(id, "");
	});
	EXPECT_FALSE(seen(id)->has_text(AccessibilityText::VALUE));
	EXPECT_FALSE(seen(id)->character_lengths.has_value());
}

TEST_F(AccessibilityDriverTest, RoleChangesOnlyWhenTheMappedRoleDiffers) {
	const RID id = make_child(DisplayServer::ROLE_UNKNOWN);
	const uint32_t nodes_before = adapter(0)->get_node_count();
	const RID loose = driver->accessibility_create_element(0, DisplayServer::ROLE_UNKNOWN);
	pass0([&] {
		// Same role, and an unlisted role on an unknown element: nothing at all.
		driver->accessibility_update_set_role(loose, DisplayServer::ROLE_UNKNOWN);
		driver->accessibility_update_set_role(loose, DisplayServer::AccessibilityRole(200));
		driver->accessibility_update_add_child(root(), loose);
	});
	EXPECT_EQ(seen(loose), nullptr);
	EXPECT_EQ(adapter(0)->get_node_count(), nodes_before);

	struct Case {
		DisplayServer::AccessibilityRole role;
		AccessibilityAdapterRole expected;
	};
	const Case cases[] = {
		{ DisplayServer::ROLE_CHECK_BUTTON, AccessibilityAdapterRole::SWITCH },
		{ DisplayServer::ROLE_TAB_BAR, AccessibilityAdapterRole::TAB_LIST },
		{ DisplayServer::ROLE_STATIC_TEXT, AccessibilityAdapterRole::LABEL },
		{ DisplayServer::ROLE_TOOLTIP, AccessibilityAdapterRole::TOOLTIP },
		{ DisplayServer::AccessibilityRole(46), AccessibilityAdapterRole::UNKNOWN },
	};
	for (const Case &c : cases) {
		pass0([&] { driver->accessibility_update_set_role(id, c.role); });
		EXPECT_EQ(seen(id)->role, c.expected) << int(c.role);
	}
	driver->accessibility_free_element(loose);
}

TEST_F(AccessibilityDriverTest, OutOfRangeEnumerationsStillSendTheNodeButWriteNothing) {
	const RID id = make_child();
	pass0([&] { driver->accessibility_update_set_name(id, "n"); });
	pass0([&] {
		driver->accessibility_update_set_flag(id, DisplayServer::AccessibilityFlags(12), true);
		driver->accessibility_update_set_live(id, DisplayServer::AccessibilityLiveMode(3));
		driver->accessibility_update_set_popup_type(id, DisplayServer::AccessibilityPopupType(4));
		driver->accessibility_update_set_text_align(id, HorizontalAlignment(9));
	});
	const AccessibilityNode *node = seen(id);
	EXPECT_EQ(node->flags, 0u);
	EXPECT_FALSE(node->live.has_value());
	EXPECT_FALSE(node->popup.has_value());
	EXPECT_FALSE(node->text_align.has_value());
	EXPECT_EQ(node->get_text(AccessibilityText::LABEL), "n ");
}

TEST_F(AccessibilityDriverTest, RelationsStayInsideOneWindow) {
	const RID id = make_child();
	const RID child = make_child();
	const RID foreign = driver->accessibility_create_sub_element(root(1), DisplayServer::ROLE_BUTTON, -1);
	pass0([&] {
		driver->accessibility_update_add_child(id, child);
		driver->accessibility_update_add_child(id, child);
		ErrorCapture errors;
		driver->accessibility_update_add_related_controls(id, foreign);
		EXPECT_TRUE(errors.contains("Condition \"other_ae->window_id != ae->window_id\" is true."));
		driver->accessibility_update_set_error_message(id, RID());
		EXPECT_TRUE(errors.contains("Parameter \"other_ae\" is null."));
	});
	const AccessibilityNode *node = seen(id);
	EXPECT_EQ(node->list(AccessibilityRelationList::CHILDREN).size(), 2u);
	EXPECT_TRUE(node->list(AccessibilityRelationList::CONTROLS).is_empty());
	EXPECT_FALSE(node->relations[int(AccessibilityRelation::ERROR_MESSAGE)].has_value());
}

// --- Actions ------------------------------------------------------------------------------

TEST_F(AccessibilityDriverTest, ClientRequestsBecomeDeferredCallsWithConvertedData) {
	const RID id = make_child();
	AccessibilityActionSink sink;
	pass0([&] {
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_SCROLL_DOWN, Callable());
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_SCROLL_FORWARD, sink.callable());
		driver->accessibility_update_add_action(id, DisplayServer::AccessibilityAction(99), sink.callable());
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_SET_VALUE, sink.callable());
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_CUSTOM, sink.callable());
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_SCROLL_TO_POINT, sink.callable());
		driver->accessibility_update_add_action(id, DisplayServer::ACTION_SCROLL_INTO_VIEW, sink.callable());
	});
	// Scroll down and forward share one adapter action; 99 is a click.
	EXPECT_TRUE(seen(id)->supports_action(AccessibilityAdapterAction::SCROLL_DOWN));
	EXPECT_TRUE(seen(id)->supports_action(AccessibilityAdapterAction::CLICK));
	EXPECT_EQ(seen(id)->get_action_count(), 6);

	using R = AccessibilityActionRequest;
	struct Case {
		AccessibilityAdapterAction action;
		R::DataKind kind;
		std::function<void(R &)> fill;
		Variant expected;
	};
	Dictionary none;
	const Case cases[] = {
		{ AccessibilityAdapterAction::SCROLL_DOWN, R::DATA_NONE, [](R &) {}, Variant() },
		{ AccessibilityAdapterAction::CLICK, R::DATA_NONE, [](R &) {}, Variant() },
		{ AccessibilityAdapterAction::SET_VALUE, R::DATA_VALUE, [](R &r) { r.value = String(U"h\u00e9").utf8(); }, Variant(String(U"h\u00e9")) },
		{ AccessibilityAdapterAction::SET_VALUE, R::DATA_NUMERIC_VALUE, [](R &r) { r.numeric_value = 2.5; }, Variant(2.5) },
		{ AccessibilityAdapterAction::CUSTOM_ACTION, R::DATA_CUSTOM_ACTION, [](R &r) { r.custom_action_id = -3; }, Variant(int64_t(-3)) },
		{ AccessibilityAdapterAction::SCROLL_DOWN, R::DATA_SCROLL_UNIT, [](R &r) { r.scroll_unit = R::SCROLL_UNIT_PAGE; }, Variant(int64_t(1)) },
		{ AccessibilityAdapterAction::SCROLL_DOWN, R::DATA_SCROLL_UNIT, [](R &r) { r.scroll_unit = R::SCROLL_UNIT_OTHER; }, Variant() },
		{ AccessibilityAdapterAction::SCROLL_INTO_VIEW, R::DATA_SCROLL_HINT, [](R &r) { r.scroll_hint = R::SCROLL_HINT_RIGHT_EDGE; }, Variant(int64_t(5)) },
		{ AccessibilityAdapterAction::SCROLL_TO_POINT, R::DATA_SCROLL_TO_POINT, [](R &r) { r.point_x = 1.5; r.point_y = -2; }, Variant(Vector2(1.5, -2)) },
	};
	for (const Case &c : cases) {
		R request;
		request.action = c.action;
		request.target = id.get_id();
		request.data_kind = c.kind;
		c.fill(request);
		adapter(0)->request_action(request);
	}
	// Nothing ran inside the callback.
	EXPECT_TRUE(sink.received.empty());
	queue.flush();
	ASSERT_EQ(sink.received.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_EQ(sink.received[i], cases[i].expected) << i;
	}

	// Requests the element has no callable for, or for an unknown element.
	sink.received.clear();
	R request;
	request.action = AccessibilityAdapterAction::EXPAND;
	request.target = id.get_id();
	adapter(0)->request_action(request);
	ErrorCapture errors;
	request.target = 424242;
	adapter(0)->request_action(request);
	EXPECT_TRUE(errors.contains("Parameter \"ae\" is null."));
	queue.flush();
	EXPECT_TRUE(sink.received.empty());
}

TEST_F(AccessibilityDriverTest, ATextSelectionRequestIsGivenInTheLineContainersText) {
	const RID field = make_child(DisplayServer::ROLE_TEXT_FIELD);
	const RID line = driver->accessibility_create_sub_text_edit_elements(field, RID(), 12, -1, false);
	AccessibilityActionSink sink;
	pass0([&] { driver->accessibility_update_add_action(field, DisplayServer::ACTION_SET_TEXT_SELECTION, sink.callable()); });
	pass0([] {});
	const AccessibilityNode *line_node = seen(line);
	ASSERT_NE(line_node, nullptr);
	const AccessibilityNodeId eol = line_node->list(AccessibilityRelationList::CHILDREN)[0];

	AccessibilityActionRequest request;
	request.action = AccessibilityAdapterAction::SET_TEXT_SELECTION;
	request.target = field.get_id();
	request.data_kind = AccessibilityActionRequest::DATA_SET_TEXT_SELECTION;
	request.text_selection.anchor = { eol, 0 };
	request.text_selection.focus = { eol, 1 };
	adapter(0)->request_action(request);
	queue.flush();
	ASSERT_EQ(sink.received.size(), 1u);
	const Dictionary selection = sink.received[0];
	EXPECT_EQ(selection.keys().size(), 4);
	EXPECT_EQ(RID(selection["start_element"]), line);
	EXPECT_EQ(int64_t(selection["start_char"]), 0);
	EXPECT_EQ(RID(selection["end_element"]), line);
	EXPECT_EQ(int64_t(selection["end_char"]), 1);

	ErrorCapture errors;
	request.text_selection.focus = { 999999, 0 };
	adapter(0)->request_action(request);
	EXPECT_TRUE(errors.contains("Parameter \"end_ae\" is null."));
	request.text_selection.anchor = { 999999, 0 };
	adapter(0)->request_action(request);
	EXPECT_TRUE(errors.contains("Parameter \"start_ae\" is null."));
	queue.flush();
	EXPECT_EQ(sink.received.size(), 1u);
}

TEST_F(AccessibilityDriverTest, ScrollIntoViewOnATextRunGoesToItsLineContainer) {
	const RID field = make_child(DisplayServer::ROLE_TEXT_FIELD);
	const RID line = driver->accessibility_create_sub_text_edit_elements(field, RID(), 12, -1, false);
	AccessibilityActionSink sink;
	pass0([&] {
		driver->accessibility_update_set_name(field, "Field");
		driver->accessibility_update_add_action(line, DisplayServer::ACTION_SCROLL_INTO_VIEW, sink.callable());
	});
	const AccessibilityNodeId run = seen(line)->list(AccessibilityRelationList::CHILDREN)[0];
	ASSERT_EQ(seen(RID::from_uint64(run))->role, AccessibilityAdapterRole::TEXT_RUN);

	AccessibilityActionRequest request;
	request.action = AccessibilityAdapterAction::SCROLL_INTO_VIEW;
	request.target = run;
	adapter(0)->request_action(request);
	// A unit the engine has no name for leaves the run vector in place.
	request.data_kind = AccessibilityActionRequest::DATA_SCROLL_UNIT;
	request.scroll_unit = AccessibilityActionRequest::SCROLL_UNIT_OTHER;
	adapter(0)->request_action(request);
	queue.flush();
	ASSERT_EQ(sink.received.size(), 2u);
	EXPECT_EQ(sink.received[0], Variant(Vector3i(0, 0, 0)));
	EXPECT_EQ(sink.received[1], Variant(Vector3i(0, 0, 0)));
}
