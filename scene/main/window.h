// Window: a viewport node shown as a window. Inside the tree it takes one of
// three forms, decided each time it enters the tree or is shown: the root
// window bound to the display server's main window (window_id 0, never
// hidden), a native window created through the display server while shown
// (window_id from create_sub_window), or an embedded window registered with
// the nearest ancestor viewport that embeds sub-windows (embedder set,
// window_id -1). Outside the tree, or hidden, it has neither.
//
// Sections: state and construction; lifecycle (forms, showing and hiding);
// display-server events and input; size, limits and content scaling; modes,
// flags, embedding, transient windows and focus; title.
//
// Setters store their value first and then push it: an embedded window
// through its embedder, a native window through the display server; a value
// stored meanwhile is sent when the window is created or embedded.
//
// Transient links: W is in P's transient_children exactly when W's
// transient_parent is P; P's exclusive_child is null or one of them. Windows
// never own each other through these links.
//
// Threads: every setter and the notification handler run on the main thread
// while the window is inside the tree; getters on any thread that may read
// nodes.
#pragma once

#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/templates/hash_set.h"
#include "scene/main/viewport.h"
#include "scene/resources/style_box.h"
#include "scene/resources/theme.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"
#include "core/os/mutex.h"
#include "servers/display/display_server.h"

class InputEvent;

class Window : public Viewport {
	VXCLASS(Window, Viewport);

public:
	enum Mode {
		MODE_WINDOWED = DisplayServer::WINDOW_MODE_WINDOWED,
		MODE_MINIMIZED = DisplayServer::WINDOW_MODE_MINIMIZED,
		MODE_MAXIMIZED = DisplayServer::WINDOW_MODE_MAXIMIZED,
		MODE_FULLSCREEN = DisplayServer::WINDOW_MODE_FULLSCREEN,
		MODE_EXCLUSIVE_FULLSCREEN = DisplayServer::WINDOW_MODE_EXCLUSIVE_FULLSCREEN,
	};
	enum Flags {
		FLAG_RESIZE_DISABLED = DisplayServer::WINDOW_FLAG_RESIZE_DISABLED,
		FLAG_BORDERLESS = DisplayServer::WINDOW_FLAG_BORDERLESS,
		FLAG_ALWAYS_ON_TOP = DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP,
		FLAG_TRANSPARENT = DisplayServer::WINDOW_FLAG_TRANSPARENT,
		FLAG_NO_FOCUS = DisplayServer::WINDOW_FLAG_NO_FOCUS,
		FLAG_POPUP = DisplayServer::WINDOW_FLAG_POPUP,
		FLAG_EXTEND_TO_TITLE = DisplayServer::WINDOW_FLAG_EXTEND_TO_TITLE,
		FLAG_MOUSE_PASSTHROUGH = DisplayServer::WINDOW_FLAG_MOUSE_PASSTHROUGH,
		FLAG_SHARP_CORNERS = DisplayServer::WINDOW_FLAG_SHARP_CORNERS,
		FLAG_EXCLUDE_FROM_CAPTURE = DisplayServer::WINDOW_FLAG_EXCLUDE_FROM_CAPTURE,
		FLAG_POPUP_WM_HINT = DisplayServer::WINDOW_FLAG_POPUP_WM_HINT,
		FLAG_MINIMIZE_DISABLED = DisplayServer::WINDOW_FLAG_MINIMIZE_DISABLED,
		FLAG_MAXIMIZE_DISABLED = DisplayServer::WINDOW_FLAG_MAXIMIZE_DISABLED,
		FLAG_MAX = DisplayServer::WINDOW_FLAG_MAX,
	};
	enum ContentScaleMode {
		CONTENT_SCALE_MODE_DISABLED,
		CONTENT_SCALE_MODE_CANVAS_ITEMS,
		CONTENT_SCALE_MODE_VIEWPORT,
	};
	enum ContentScaleAspect {
		CONTENT_SCALE_ASPECT_IGNORE,
		CONTENT_SCALE_ASPECT_KEEP,
		CONTENT_SCALE_ASPECT_KEEP_WIDTH,
		CONTENT_SCALE_ASPECT_KEEP_HEIGHT,
		CONTENT_SCALE_ASPECT_EXPAND,
	};
	enum ContentScaleStretch {
		CONTENT_SCALE_STRETCH_FRACTIONAL,
		CONTENT_SCALE_STRETCH_INTEGER,
	};
	enum LayoutDirection {
		LAYOUT_DIRECTION_INHERITED,
		LAYOUT_DIRECTION_APPLICATION_LOCALE,
		LAYOUT_DIRECTION_LTR,
		LAYOUT_DIRECTION_RTL,
		LAYOUT_DIRECTION_SYSTEM_LOCALE,
		LAYOUT_DIRECTION_MAX,
	};
	enum WindowInitialPosition {
		WINDOW_INITIAL_POSITION_ABSOLUTE,
		WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS,
		WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS,
	};
	enum {
		NOTIFICATION_VISIBILITY_CHANGED = 30,
		NOTIFICATION_POPUP_OPENED = 31,
		NOTIFICATION_THEME_CHANGED = 32,
		// Sent down the subtree when a window's layout direction changes
		// (controls bind it under this name).
		NOTIFICATION_LAYOUT_DIRECTION_CHANGED = 49,
	};

private:
	DisplayServer::WindowID window_id = DisplayServer::INVALID_WINDOW_ID;
	bool post_initialized = false;
	String title;
	String displayed_title;
	int current_screen = 0;
	Vector2i position;
	Vector2i size = Vector2i(100, 100);
	Vector2i min_size;
	Vector2i max_size;
	Vector<Vector2> mouse_passthrough_polygon;
	Mode mode = MODE_WINDOWED;
	bool flags[FLAG_MAX] = {};
	bool visible = true;
	bool focused = false;
	WindowInitialPosition initial_position = WINDOW_INITIAL_POSITION_ABSOLUTE;
	bool force_native = false;
	bool transient = false;
	bool transient_to_focused = false;
	bool exclusive = false;
	bool wrap_controls = false;
	bool child_controls_update_pending = false;
	bool embedded_update_pending = false;
	bool clamp_to_embedder = false;
	bool unparent_when_invisible = false;
	bool keep_title_visible = false;
	LayoutDirection layout_direction = LAYOUT_DIRECTION_INHERITED;
	Vector2i content_scale_size;
	ContentScaleMode content_scale_mode = CONTENT_SCALE_MODE_DISABLED;
	ContentScaleAspect content_scale_aspect = CONTENT_SCALE_ASPECT_IGNORE;
	ContentScaleStretch content_scale_stretch = CONTENT_SCALE_STRETCH_FRACTIONAL;
	float content_scale_factor = 1.0;
	Vector2i effective_max_size;
	Rect2i nonclient_area;
	Window *transient_parent = nullptr;
	Window *exclusive_child = nullptr;
	HashSet<Window *> transient_children;
	Viewport *embedder = nullptr;
	String pending_announcement;
	// Sub-elements made on first use by the window's accessibility update:
	// the title bar of an embedded or popup window, and the element that
	// carries announcements of a top-level one.
	RID accessibility_title_element;
	RID accessibility_announcement_element;
	String accessibility_name;
	String accessibility_description;
	Transform2D content_transform;
	bool mouse_in_window = false;

	// Theme state: the window's own theme, its type variation and its
	// per-item overrides (fonts join once font resources exist). Lookups are
	// computed per call, so thread-group readers share no cache.
	Ref<Theme> theme;
	StringName theme_type_variation;
	bool bulk_theme_override = false;
	ThemeContext *theme_context = nullptr;
public:
	// The theme values the window's own drawing and geometry use, refreshed
	// as a whole on every theme change.
	struct ThemeItems {
		Ref<StyleBox> embedded_border;
		Ref<StyleBox> embedded_unfocused_border;
		int title_font_size = 0;
		Color title_color = Color(0, 0, 0, 1);
		int title_height = 0;
		Color title_outline_modulate = Color(0, 0, 0, 1);
		int title_outline_size = 0;
		Ref<Texture2D> close;
		Ref<Texture2D> close_pressed;
		int close_h_offset = 0;
		int close_v_offset = 0;
		int resize_margin = 0;
	};

private:
	ThemeOwner *theme_owner = nullptr;
	ThemeItems theme_items;
	// Looked-up theme values per data type, theme type and item name,
	// emptied together whenever the theme in reach may have changed.
	// Lookups may run on a processing-group thread: the lock guards them.
	mutable Mutex theme_cache_lock;
	mutable HashMap<StringName, HashMap<StringName, Variant>> theme_lookup_cache[Theme::DATA_TYPE_MAX];
	void _drop_theme_lookup_caches();
	void _update_theme_item_cache();
	static void _theme_item_setter(Node *p_instance, const StringName &p_item, const StringName &p_theme_type);
	HashMap<StringName, Ref<Texture2D>> icon_overrides;
	HashMap<StringName, Ref<StyleBox>> stylebox_overrides;
	HashMap<StringName, int> font_size_overrides;
	HashMap<StringName, Color> color_overrides;
	HashMap<StringName, int> constant_overrides;

	static Window *focused_window;
	static int root_node_layout_direction;

	void _make_window();
	void _clear_window();
	void _update_from_window();
	void _install_window_callbacks();
	void _link_transient_parent();
	void _unlink_transient_parent();
	void _set_transient_exclusive_child(bool p_clear_invalid = false);
	void _update_embedded_window();
	void _update_child_controls();
	void _center_in_embedder();
	void _enter_tree();
	void _exit_tree();
	void _apply_size_limits();
	void _recompute_viewport_size();
	void _refresh_displayed_title();
	// Sends a notification to the node and its descendants, not entering
	// child windows.
	static void _notify_window_subtree(Node *p_node, int p_what);
	// Queue an update of, or invalidate, the node and its descendants; a
	// nested window below the starting node is reached but not entered.
	static void _accessibility_enter_subtree(Node *p_node, bool p_start = true);
	static void _accessibility_exit_subtree(Node *p_node, bool p_start = true);
	// The window became visible (or entered the tree visible), or is hidden
	// or leaves: the subtree's elements are queued or dropped, and the
	// parent and embedder republish their children.
	void _accessibility_shown();
	void _accessibility_hidden();
	void _accessibility_queue_surroundings();
	void _accessibility_publish_window();
	void _accessibility_action_grab_focus(const Variant &p_data);
	void _theme_changed();
	void _notify_theme_override_changed();
	Variant _lookup(Theme::DataType p_type, const StringName &p_name, const StringName &p_theme_type) const;
	bool _has_in_themes(Theme::DataType p_type, const StringName &p_name, const StringName &p_theme_type) const;
	bool _is_own_type(const StringName &p_theme_type) const;
	bool _is_embedded_or_native() const { return embedder || window_id != DisplayServer::INVALID_WINDOW_ID; }

	// Display-server callbacks, installed on the native window.
	void _event_callback(DisplayServer::WindowEvent p_event);
	void _window_input(const Ref<InputEvent> &p_event);
	void _window_input_text(const String &p_text);
	void _window_drop_files(const Vector<String> &p_files);

protected:
	void _notification(int p_what);
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;
	// Popup hooks of popup classes: after the requested size is applied, a
	// replacement rectangle (empty: none), and at the end of a popup.
	virtual void _before_popup() {}
	virtual Rect2i _popup_adjust_rect() const { return Rect2i(); }
	virtual void _after_popup() {}
	// The parent area of the centred popups.
	Rect2 _popup_parent_area() const;
	bool _check_popup_parent() const;
	// The common tail of the centred popups: a zero size keeps position and
	// size.
	void _popup_centered_in(const Rect2 &p_area, const Vector2i &p_size);
	void add_child_notify(Node *p_child) override;
	void remove_child_notify(Node *p_child) override;

	VXVIRTUAL_CONST(Vector2, _get_contents_minimum_size)

public:
	Window();
	~Window() override;

	static Window *find_by_window_id(DisplayServer::WindowID p_window_id);
	static Window *get_focused_window() { return focused_window; }
	static void set_root_node_layout_direction(int p_root_dir) { root_node_layout_direction = p_root_dir; }
	static int get_root_node_layout_direction() { return root_node_layout_direction; }
	// The thirteen flags as the display server's bit mask.
	uint32_t get_flag_mask() const;

	// --- Lifecycle ---------------------------------------------------------
	virtual void set_visible(bool p_visible);
	bool is_visible() const;
	void show();
	void hide();
	int32_t get_window_id() const override;
	Viewport *get_embedder() const;
	bool is_embedded() const;
	void set_force_native(bool p_force_native);
	bool get_force_native() const { return force_native; }
	void set_unparent_when_invisible(bool p_unparent) { unparent_when_invisible = p_unparent; }
	// Delivered by an embedding viewport (embedded windows) and by the
	// native window's callbacks.
	void _rect_changed_callback(const Rect2i &p_rect);
	void _handle_window_event(DisplayServer::WindowEvent p_event) { _event_callback(p_event); }
	void _push_window_input(const Ref<InputEvent> &p_event) { _window_input(p_event); }

	// --- Title and accessibility texts ------------------------------------
	// The accessibility tree reads these once nodes publish accessibility
	// elements.
	void set_accessibility_name(const String &p_name);
	String get_accessibility_name() const { return tr(accessibility_name); }
	void set_accessibility_description(const String &p_description);
	String get_accessibility_description() const { return tr(accessibility_description); }
	void accessibility_announcement(const String &p_announcement);
	const String &get_pending_announcement() const { return pending_announcement; }
	void set_title(const String &p_title);
	String get_title() const;
	String get_displayed_title() const;

	// --- Size, limits, content scaling ---------------------------------------
	void set_position(const Vector2i &p_position);
	Vector2i get_position() const;
	void move_to_center();
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const;
	void reset_size();
	// With the frame around the window: the display server's for a native
	// window, the embedder's border style boxes for an embedded one.
	Vector2i get_position_with_decorations() const;
	Vector2i get_size_with_decorations() const;
	void set_min_size(const Vector2i &p_min_size);
	Vector2i get_min_size() const;
	void set_max_size(const Vector2i &p_max_size);
	Vector2i get_max_size() const;
	Vector2i get_effective_max_size() const { return effective_max_size; }
	void set_current_screen(int p_screen);
	int get_current_screen() const;
	void set_initial_position(WindowInitialPosition p_initial_position);
	WindowInitialPosition get_initial_position() const;
	Vector2 get_contents_minimum_size() const;
	Vector2 get_clamped_minimum_size() const;
	void set_wrap_controls(bool p_enable);
	bool is_wrapping_controls() const;
	void child_controls_changed();
	void set_keep_title_visible(bool p_title_visible);
	bool get_keep_title_visible() const { return keep_title_visible; }
	void set_content_scale_size(const Vector2i &p_size);
	Vector2i get_content_scale_size() const;
	void set_content_scale_mode(ContentScaleMode p_mode);
	ContentScaleMode get_content_scale_mode() const;
	void set_content_scale_aspect(ContentScaleAspect p_aspect);
	ContentScaleAspect get_content_scale_aspect() const;
	void set_content_scale_stretch(ContentScaleStretch p_stretch);
	ContentScaleStretch get_content_scale_stretch() const { return content_scale_stretch; }
	void set_content_scale_factor(float p_factor);
	float get_content_scale_factor() const;
	Transform2D get_content_transform() const { return content_transform; }
	Vector2i _clamp_popup_size(const Vector2i &p_size) const;
	// The limit kept within the renderer's maximum viewport size.
	static Vector2i _clamp_to_render_limit(const Vector2i &p_limit);

	// --- Popups -------------------------------------------------------------
	// The empty rectangle keeps position and size.
	void popup(const Rect2i &p_rect = Rect2i());
	void popup_on_parent(const Rect2i &p_parent_rect);
	void popup_centered(const Vector2i &p_minsize = Vector2i());
	void popup_centered_clamped(const Vector2i &p_size = Vector2i(), float p_fallback_ratio = 0.75);
	void popup_centered_ratio(float p_ratio = 0.8);
	void popup_exclusive(Node *p_from_node, const Rect2i &p_rect = Rect2i());
	void popup_exclusive_on_parent(Node *p_from_node, const Rect2i &p_parent_rect);
	void popup_exclusive_centered(Node *p_from_node, const Vector2i &p_minsize = Vector2i());
	void popup_exclusive_centered_ratio(Node *p_from_node, float p_ratio = 0.8);
	void popup_exclusive_centered_clamped(Node *p_from_node, const Vector2i &p_size = Vector2i(), float p_fallback_ratio = 0.75);
	virtual void _popup_base(const Rect2i &p_rect);
	// Parents the window under the last exclusive window reachable from
	// p_from_node; false (reported) for a null node or a window in a tree.
	bool _try_parent_dialog(Node *p_from_node);
	Rect2i get_usable_parent_rect() const;
	// The embedder's visible area, else the screen under the window's x
	// (the nearest screen when none holds it).
	Rect2i get_parent_rect() const;
	// Moves p_rect inside the size of p_parent_rect, below the title bar; the
	// size is kept.
	Rect2i fit_rect_in_parent(Rect2i p_rect, const Rect2i &p_parent_rect) const;

	// --- Theme ----------------------------------------------------------------
	void set_theme(const Ref<Theme> &p_theme);
	Ref<Theme> get_theme() const;
	void set_theme_type_variation(const StringName &p_theme_type);
	StringName get_theme_type_variation() const;
	void set_theme_context(ThemeContext *p_context, bool p_propagate = true);
	ThemeContext *get_theme_context() const { return theme_context; }
	const ThemeItems &get_theme_items() const { return theme_items; }
	// Binds the members of ThemeItems with the theme database (class
	// registration does this when the database exists).
	static void bind_theme_items();
	// Any data type by value; nil for an unknown one.
	Variant get_theme_item(Theme::DataType p_data_type, const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	// The first node of the owner chain: the nearest window (this one
	// included) with a theme of its own, or null.
	void set_theme_owner_node(Node *p_node);
	Node *get_theme_owner_node() const;
	bool has_theme_owner_node() const;
	float get_theme_default_base_scale() const;
	int get_theme_default_font_size() const;

	// --- Layout direction --------------------------------------------------
	void set_layout_direction(LayoutDirection p_direction);
	LayoutDirection get_layout_direction() const;
	// Switches the node's translation mode between always and disabled.
	void set_auto_translate(bool p_enable);
	bool is_auto_translating() const;
	// Script names of the viewport's oversampling switch.
	void set_use_font_oversampling(bool p_enable) { set_use_oversampling(p_enable); }
	bool is_using_font_oversampling() const { return is_using_oversampling(); }
	bool is_layout_rtl() const;
	void begin_bulk_theme_override();
	void end_bulk_theme_override();
	void add_theme_icon_override(const StringName &p_name, const Ref<Texture2D> &p_icon);
	void add_theme_style_override(const StringName &p_name, const Ref<StyleBox> &p_style);
	void add_theme_font_size_override(const StringName &p_name, int p_font_size);
	void add_theme_color_override(const StringName &p_name, const Color &p_color);
	void add_theme_constant_override(const StringName &p_name, int p_constant);
	void remove_theme_icon_override(const StringName &p_name);
	void remove_theme_style_override(const StringName &p_name);
	void remove_theme_font_size_override(const StringName &p_name);
	void remove_theme_color_override(const StringName &p_name);
	void remove_theme_constant_override(const StringName &p_name);
	bool has_theme_icon_override(const StringName &p_name) const;
	bool has_theme_stylebox_override(const StringName &p_name) const;
	bool has_theme_font_size_override(const StringName &p_name) const;
	bool has_theme_color_override(const StringName &p_name) const;
	bool has_theme_constant_override(const StringName &p_name) const;
	// Overrides first (for the window's own type), then the themes in reach.
	Ref<Texture2D> get_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Ref<StyleBox> get_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int get_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	Color get_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	int get_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_icon(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_stylebox(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_font_size(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_color(const StringName &p_name, const StringName &p_theme_type = StringName()) const;
	bool has_theme_constant(const StringName &p_name, const StringName &p_theme_type = StringName()) const;

	// --- Modes, flags, embedding, transient windows, focus -------------------
	void set_mode(Mode p_mode);
	Mode get_mode() const;
	void set_flag(Flags p_flag, bool p_enabled);
	bool get_flag(Flags p_flag) const;
	void set_transient(bool p_transient);
	bool is_transient() const { return transient; }
	void set_transient_to_focused(bool p_transient_to_focused);
	bool is_transient_to_focused() const;
	void set_exclusive(bool p_exclusive);
	bool is_exclusive() const;
	Window *get_transient_parent() const { return transient_parent; }
	Window *get_exclusive_child() const { return exclusive_child; }
	const HashSet<Window *> &get_transient_children() const { return transient_children; }
	void set_clamp_to_embedder(bool p_enable);
	bool is_clamped_to_embedder() const;
	void grab_focus();
	bool has_focus() const;
	Window *get_parent_visible_window() const;
	// A visible native top-level window stands for itself through the
	// display server's window root; embedded, popup and unfocusable
	// windows get an element of their own under the enclosing window.
	RID get_accessibility_element() override;
	// The main window hands the question to its first child.
	RID get_focused_accessibility_element() override;
	bool _accepts_input_events() const override { return exclusive_child == nullptr; }
	Transform2D get_final_transform() const override;
	Transform2D get_screen_transform_internal(bool p_absolute_position = false) const override;
	Transform2D get_popup_base_transform_native() const override;
	Transform2D get_popup_base_transform() const override;
	Viewport *_get_embedding_root_viewport() override;
	bool _is_attached_to_parent_viewport() override { return get_embedder() != nullptr; }
	// The viewport's own handling, and for an embedded window its own
	// hover mark and WM mouse exit.
	// An embedded window counts the mouse in on its first call; the viewport
	// inside follows whether the position is in its visible rectangle.
	void _update_mouse_over_at(const Vector2 &p_pos) override;
	void _mouse_left_viewport() override;
	// Re-evaluates what the mouse is over without the mouse moving: an
	// engine-made motion at the current position, which no "window_input"
	// signal reports.
	void update_mouse_cursor_state() override;
	Viewport *get_parent_viewport() const;
	// Windows are never the root of a scene being edited here.
	bool is_in_edited_scene_root() const;
	bool _is_popup_or_unfocusable() const;
	// This window or the nearest visible ancestor window that is neither a
	// popup nor unfocusable; null when there is none.
	Window *_first_non_popup_window();
	bool is_maximize_allowed() const;
	bool can_draw() const;
	void request_attention();
	void set_ime_active(bool p_active);
	void set_ime_position(const Vector2i &p_pos);
	void set_mouse_passthrough_polygon(const Vector<Vector2> &p_region);
	Vector<Vector2> get_mouse_passthrough_polygon() const { return mouse_passthrough_polygon; }
	void set_nonclient_area(const Rect2i &p_area);
	Rect2i get_nonclient_area() const { return nonclient_area; }
	// Deprecated: warns once per process, then grabs focus.
	void move_to_foreground();
	bool has_focus_or_active_popup() const;
	void start_drag();
	void start_resize(DisplayServer::WindowResizeEdge p_edge);
};

VARIANT_ENUM_CAST(Window::Mode)
VARIANT_ENUM_CAST(Window::Flags)
VARIANT_ENUM_CAST(Window::ContentScaleMode)
VARIANT_ENUM_CAST(Window::ContentScaleAspect)
VARIANT_ENUM_CAST(Window::ContentScaleStretch)
VARIANT_ENUM_CAST(Window::LayoutDirection)
VARIANT_ENUM_CAST(Window::WindowInitialPosition)
