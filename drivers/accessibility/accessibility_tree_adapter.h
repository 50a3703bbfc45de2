// The accessibility tree adapter: the in-process side that receives a native
// window's accessibility tree from the accessibility driver and keeps it for
// assistive clients to read.
//
// Three kinds of objects cross between the driver and the adapter:
// - AccessibilityNode: one node's role, properties, children and supported
//   actions. Built by the driver, taken over by the tree update it is pushed
//   into (or released unpushed with memdelete).
// - AccessibilityTreeUpdate: an optional root (tree description), the focused
//   node id and an ordered list of (node id, node) pairs. Owns its nodes; the
//   adapter that receives it merges the nodes into its window's tree.
// - AccessibilityAdapter: one per native window. It holds the window's last
//   tree (node id -> node, the root, the focus), calls the driver's
//   initial-tree callback when the first client attaches, calls the update
//   builder only while a client is attached, and hands client requests back
//   through the action callback.
//
// Adapters register themselves by native window handle while they live, so a
// client finds a window's tree with find(handle). Everything here runs on the
// thread that owns the windows; nothing takes a lock.
//
// Costs: applying an update is one hash insert per node; lookups are one hash
// probe.
#pragma once

#include "core/math/rect2.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"

#include <cstdint>
#include <optional>

// The adapter's own roles; the driver maps the engine's roles onto them.
enum class AccessibilityAdapterRole : uint8_t {
	UNKNOWN,
	DEFAULT_BUTTON,
	AUDIO,
	VIDEO,
	LABEL,
	GENERIC_CONTAINER,
	PANE,
	BUTTON,
	LINK,
	CHECK_BOX,
	RADIO_BUTTON,
	SWITCH,
	SCROLL_BAR,
	SCROLL_VIEW,
	SPLITTER,
	SLIDER,
	SPIN_BUTTON,
	PROGRESS_INDICATOR,
	TEXT_INPUT,
	MULTILINE_TEXT_INPUT,
	COLOR_WELL,
	TABLE,
	CELL,
	ROW,
	ROW_GROUP,
	ROW_HEADER,
	COLUMN_HEADER,
	TREE,
	TREE_ITEM,
	LIST,
	LIST_ITEM,
	LIST_BOX,
	LIST_BOX_OPTION,
	TAB_LIST,
	TAB,
	TAB_PANEL,
	MENU_BAR,
	MENU,
	MENU_ITEM,
	MENU_ITEM_CHECK_BOX,
	MENU_ITEM_RADIO,
	IMAGE,
	WINDOW,
	TITLE_BAR,
	DIALOG,
	TOOLTIP,
	TEXT_RUN,
};

// Requests a client can make; a node lists the ones it supports.
enum class AccessibilityAdapterAction : uint8_t {
	CLICK,
	FOCUS,
	BLUR,
	COLLAPSE,
	EXPAND,
	DECREMENT,
	INCREMENT,
	HIDE_TOOLTIP,
	SHOW_TOOLTIP,
	SET_TEXT_SELECTION,
	REPLACE_SELECTED_TEXT,
	SCROLL_UP,
	SCROLL_DOWN,
	SCROLL_LEFT,
	SCROLL_RIGHT,
	SCROLL_INTO_VIEW,
	SCROLL_TO_POINT,
	SET_SCROLL_OFFSET,
	SET_VALUE,
	SHOW_CONTEXT_MENU,
	CUSTOM_ACTION,
	SET_SEQUENTIAL_FOCUS_NAVIGATION_STARTING_POINT,
	MAX,
};
static_assert(int(AccessibilityAdapterAction::MAX) <= 32, "supported actions are a 32-bit mask");

// Text properties, set as UTF-8 or cleared.
enum class AccessibilityText : uint8_t {
	LABEL,
	DESCRIPTION,
	VALUE,
	TOOLTIP,
	CLASS_NAME,
	PLACEHOLDER,
	KEYBOARD_SHORTCUT,
	URL,
	ROLE_DESCRIPTION,
	STATE_DESCRIPTION,
	LANGUAGE,
	FONT_FAMILY,
	MAX,
};

enum class AccessibilityReal : uint8_t {
	NUMERIC_VALUE,
	MIN_NUMERIC_VALUE,
	MAX_NUMERIC_VALUE,
	NUMERIC_VALUE_STEP,
	NUMERIC_VALUE_JUMP,
	SCROLL_X,
	SCROLL_X_MIN,
	SCROLL_X_MAX,
	SCROLL_Y,
	SCROLL_Y_MIN,
	SCROLL_Y_MAX,
	FONT_SIZE,
	FONT_WEIGHT,
	MAX,
};

// Counts and indices, as unsigned machine words.
enum class AccessibilityCount : uint8_t {
	ROW_COUNT,
	COLUMN_COUNT,
	ROW_INDEX,
	COLUMN_INDEX,
	ROW_SPAN,
	COLUMN_SPAN,
	SIZE_OF_SET,
	POSITION_IN_SET,
	LEVEL,
	MAX,
};

// Lists of node ids; CHILDREN is the tree's own structure.
enum class AccessibilityRelationList : uint8_t {
	CHILDREN,
	CONTROLS,
	DETAILS,
	DESCRIBED_BY,
	FLOWS_TO,
	LABELLED_BY,
	RADIO_GROUP,
	MAX,
};

// Single node-id relations.
enum class AccessibilityRelation : uint8_t {
	ACTIVE_DESCENDANT,
	NEXT_ON_LINE,
	PREVIOUS_ON_LINE,
	MEMBER_OF,
	IN_PAGE_LINK_TARGET,
	ERROR_MESSAGE,
	MAX,
};

// State flags, bits of AccessibilityNode::flags.
enum class AccessibilityNodeFlag : uint8_t {
	HIDDEN,
	MULTISELECTABLE,
	REQUIRED,
	VISITED,
	BUSY,
	MODAL,
	TOUCH_TRANSPARENT,
	READ_ONLY,
	DISABLED,
	CLIPS_CHILDREN,
	BOLD,
	ITALIC,
};

enum class AccessibilityColor : uint8_t {
	COLOR_VALUE,
	BACKGROUND,
	FOREGROUND,
	MAX,
};

enum class AccessibilityLive : uint8_t {
	OFF,
	POLITE,
	ASSERTIVE,
};
enum class AccessibilityPopup : uint8_t {
	MENU,
	LIST_BOX,
	TREE,
	GRID,
	DIALOG,
};
enum class AccessibilityToggled : uint8_t {
	NOT_TOGGLED,
	TOGGLED,
	MIXED,
};
enum class AccessibilityTextDirection : uint8_t {
	LEFT_TO_RIGHT,
	RIGHT_TO_LEFT,
	TOP_TO_BOTTOM,
	BOTTOM_TO_TOP,
};
enum class AccessibilityOrientation : uint8_t {
	HORIZONTAL,
	VERTICAL,
};
enum class AccessibilityTextAlign : uint8_t {
	LEFT,
	RIGHT,
	CENTER,
	JUSTIFY,
};
enum class AccessibilityDecoration : uint8_t {
	UNDERLINE,
	OVERLINE,
	LINE_THROUGH,
	MAX,
};
enum class AccessibilityDecorationStyle : uint8_t {
	SOLID,
	DOTTED,
	DASHED,
	DOUBLE,
	WAVY,
};

// Node ids are 64-bit; 0 names no node.
using AccessibilityNodeId = uint64_t;

struct AccessibilityRect {
	double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	bool operator==(const AccessibilityRect &p_other) const = default;
};

struct AccessibilityTextPosition {
	AccessibilityNodeId node = 0;
	uint64_t character_index = 0;
	bool operator==(const AccessibilityTextPosition &p_other) const = default;
};

struct AccessibilityTextSelection {
	AccessibilityTextPosition anchor;
	AccessibilityTextPosition focus;
};

struct AccessibilityCustomAction {
	int32_t id = 0;
	CharString description;
};

class AccessibilityNode {
public:
	AccessibilityAdapterRole role = AccessibilityAdapterRole::UNKNOWN;
	std::optional<CharString> texts[int(AccessibilityText::MAX)];
	std::optional<double> reals[int(AccessibilityReal::MAX)];
	std::optional<uint64_t> counts[int(AccessibilityCount::MAX)];
	LocalVector<AccessibilityNodeId> lists[int(AccessibilityRelationList::MAX)];
	std::optional<AccessibilityNodeId> relations[int(AccessibilityRelation::MAX)];
	std::optional<uint32_t> colors[int(AccessibilityColor::MAX)];
	std::optional<AccessibilityDecorationStyle> decorations[int(AccessibilityDecoration::MAX)];
	uint32_t flags = 0;	  // Bits (1 << AccessibilityNodeFlag).
	uint32_t actions = 0; // Bits (1 << AccessibilityAdapterAction).
	LocalVector<AccessibilityCustomAction> custom_actions;
	std::optional<bool> selected;
	std::optional<bool> expanded;
	std::optional<AccessibilityToggled> toggled;
	std::optional<AccessibilityLive> live;
	std::optional<AccessibilityPopup> popup;
	std::optional<AccessibilityTextDirection> text_direction;
	std::optional<AccessibilityOrientation> orientation;
	std::optional<AccessibilityTextAlign> text_align;
	std::optional<AccessibilityRect> bounds;
	std::optional<Vector<double>> transform; // Six values: x axis, y axis, origin.
	std::optional<AccessibilityTextSelection> text_selection;
	// Per character of the value: UTF-8 byte lengths, x positions and widths;
	// per word: character counts.
	std::optional<Vector<uint8_t>> character_lengths;
	std::optional<Vector<uint8_t>> word_lengths;
	std::optional<Vector<float>> character_positions;
	std::optional<Vector<float>> character_widths;

	explicit AccessibilityNode(AccessibilityAdapterRole p_role) :
		role(p_role) {}

	void set_text(AccessibilityText p_property, const CharString &p_text) { texts[int(p_property)] = p_text; }
	void clear_text(AccessibilityText p_property) { texts[int(p_property)].reset(); }
	// Empty when the property is unset.
	String get_text(AccessibilityText p_property) const;
	bool has_text(AccessibilityText p_property) const { return texts[int(p_property)].has_value(); }

	void set_flag(AccessibilityNodeFlag p_flag, bool p_value) {
		p_value ? flags |= 1u << int(p_flag) : flags &= ~(1u << int(p_flag));
	}
	bool has_flag(AccessibilityNodeFlag p_flag) const { return flags & (1u << int(p_flag)); }
	void add_action(AccessibilityAdapterAction p_action) { actions |= 1u << int(p_action); }
	bool supports_action(AccessibilityAdapterAction p_action) const { return actions & (1u << int(p_action)); }
	int get_action_count() const;
	LocalVector<AccessibilityNodeId> &list(AccessibilityRelationList p_list) { return lists[int(p_list)]; }
	const LocalVector<AccessibilityNodeId> &list(AccessibilityRelationList p_list) const { return lists[int(p_list)]; }
};

class AccessibilityTreeUpdate {
public:
	// The tree description: set on a window's first tree only.
	std::optional<AccessibilityNodeId> root;
	AccessibilityNodeId focus = 0;
	LocalVector<AccessibilityNodeId> ids;
	LocalVector<AccessibilityNode *> nodes;

	explicit AccessibilityTreeUpdate(AccessibilityNodeId p_focus, uint32_t p_capacity = 0);
	~AccessibilityTreeUpdate();

	// Takes the node over.
	void push(AccessibilityNodeId p_id, AccessibilityNode *p_node);
	uint32_t size() const { return ids.size(); }

	AccessibilityTreeUpdate(const AccessibilityTreeUpdate &) = delete;
	AccessibilityTreeUpdate &operator=(const AccessibilityTreeUpdate &) = delete;
};

// What a client asks of a node. data_kind tells which member of the data is
// meaningful.
struct AccessibilityActionRequest {
	enum DataKind : uint8_t {
		DATA_NONE,
		DATA_CUSTOM_ACTION,
		DATA_VALUE,
		DATA_NUMERIC_VALUE,
		DATA_SCROLL_UNIT,
		DATA_SCROLL_HINT,
		DATA_SCROLL_TO_POINT,
		DATA_SET_SCROLL_OFFSET,
		DATA_SET_TEXT_SELECTION,
	};
	enum ScrollUnit : uint8_t {
		SCROLL_UNIT_ITEM,
		SCROLL_UNIT_PAGE,
		SCROLL_UNIT_OTHER, // Units the engine has no name for.
	};
	enum ScrollHint : uint8_t {
		SCROLL_HINT_TOP_LEFT,
		SCROLL_HINT_BOTTOM_RIGHT,
		SCROLL_HINT_TOP_EDGE,
		SCROLL_HINT_BOTTOM_EDGE,
		SCROLL_HINT_LEFT_EDGE,
		SCROLL_HINT_RIGHT_EDGE,
	};

	AccessibilityAdapterAction action = AccessibilityAdapterAction::CLICK;
	AccessibilityNodeId target = 0;
	DataKind data_kind = DATA_NONE;
	int32_t custom_action_id = 0;
	CharString value;
	double numeric_value = 0;
	ScrollUnit scroll_unit = SCROLL_UNIT_ITEM;
	ScrollHint scroll_hint = SCROLL_HINT_TOP_LEFT;
	double point_x = 0;
	double point_y = 0;
	AccessibilityTextSelection text_selection;
};

// Events an adapter raises for its clients after applying an update.
struct AccessibilityEvent {
	enum Type : uint8_t {
		FOCUS_CHANGED,
	};
	Type type = FOCUS_CHANGED;
	AccessibilityNodeId node = 0;
};

struct AccessibilityQueuedEvents {
	LocalVector<AccessibilityEvent> events;
};

class AccessibilityAdapter {
public:
	using InitialTreeCallback = AccessibilityTreeUpdate *(*)(void *p_userdata);
	using ActionCallback = void (*)(const AccessibilityActionRequest &p_request, void *p_userdata);
	using UpdateBuilder = AccessibilityTreeUpdate *(*)(void *p_userdata);

private:
	void *handle = nullptr;
	InitialTreeCallback initial_tree_callback = nullptr;
	ActionCallback action_callback = nullptr;
	void *userdata = nullptr;

	HashMap<AccessibilityNodeId, AccessibilityNode *> tree;
	AccessibilityNodeId root = 0;
	AccessibilityNodeId focus = 0;
	bool client_active = false;
	uint32_t updates_applied = 0;
	LocalVector<AccessibilityEvent> raised;

	static HashMap<void *, AccessibilityAdapter *> &_registry();
	// Merges the update into the tree, drops the nodes no longer reachable
	// from the root and returns the events it causes. Deletes the update.
	AccessibilityQueuedEvents *_apply(AccessibilityTreeUpdate *p_update);

	AccessibilityAdapter() = default;

public:
	// Null when the handle is null or already has an adapter.
	static AccessibilityAdapter *create(void *p_handle, InitialTreeCallback p_initial_tree, ActionCallback p_action, void *p_userdata);
	// Detaches from the window and frees the kept tree.
	static void release(AccessibilityAdapter *p_adapter);
	// The adapter attached to a native window; null when none.
	static AccessibilityAdapter *find(void *p_handle);

	// Calls the builder and applies what it returns, only while a client is
	// attached; returns the events to raise (null when none). The caller
	// raises them with raise_events.
	AccessibilityQueuedEvents *update_if_active(UpdateBuilder p_builder, void *p_userdata);
	// Hands the events to the clients and frees the batch.
	void raise_events(AccessibilityQueuedEvents *p_events);

	// --- client side ---
	// The first attach asks for the initial tree.
	void set_client_active(bool p_active);
	bool is_client_active() const { return client_active; }
	// Forwards a client's request to the window's owner.
	void request_action(const AccessibilityActionRequest &p_request);
	const AccessibilityNode *get_node(AccessibilityNodeId p_id) const;
	AccessibilityNodeId get_root() const { return root; }
	AccessibilityNodeId get_focus() const { return focus; }
	uint32_t get_node_count() const { return tree.size(); }
	uint32_t get_update_count() const { return updates_applied; }
	// Events raised so far, oldest first; cleared by the call.
	LocalVector<AccessibilityEvent> take_events();
	void *get_handle() const { return handle; }

	~AccessibilityAdapter();
	AccessibilityAdapter(const AccessibilityAdapter &) = delete;
	AccessibilityAdapter &operator=(const AccessibilityAdapter &) = delete;
};
