// ThemeOwner: the companion through which a window (and later a control)
// finds its theme values. It tracks the owner node, the nearest themable
// node (the host included) that carries a theme of its own, and the theme
// context the host lives in. Lookups try the themes of the owner chain,
// then the context's themes, then the context's final theme with the
// database's fallbacks. It also spreads owner changes through a subtree
// when themes are set or nodes are (un)parented, and tells the host when
// its context changes.
//
// The host owns this object and deletes it with itself. Main thread only:
// the host's guarded methods check the thread before calling in.
#pragma once

#include "core/object/object.h"
#include "scene/resources/theme.h"

class Node;
class ThemeContext;

class ThemeOwner : public Object {
	VXCLASS(ThemeOwner, Object);

	Node *host = nullptr;
	Node *owner_node = nullptr;
	ThemeContext *owner_context = nullptr;

	void _owner_context_changed();
	ThemeContext *_get_effective_context() const;
	static bool _is_themable(const Node *p_node);
	static Ref<Theme> _theme_of_owner(const Node *p_node);
	static Node *_next_owner_in_chain(const Node *p_node);
	static void _notify_theme_changed(Node *p_node);
	template <typename Accept>
	Ref<Theme> _find_theme(Accept p_accept) const;
	Ref<Theme> _find_item_theme(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types, StringName &r_type) const;

public:
	void set_owner_node(Node *p_node);
	Node *get_owner_node() const { return owner_node; }
	bool has_owner_node() const { return owner_node != nullptr; }

	// Null stands for the global context.
	void set_owner_context(ThemeContext *p_context, bool p_announce = false);
	ThemeContext *get_owner_context() const { return owner_context; }

	void spread_theme_change(Node *p_target, Node *p_owner, bool p_notify, bool p_assign);
	void adopt_parent_theme_owner(Node *p_node);
	void drop_parent_theme_owner(Node *p_node);

	void get_theme_type_dependencies(const Node *p_node, const StringName &p_theme_type, Vector<StringName> &r_result) const;
	Variant get_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) const;
	bool has_theme_item_in_types(Theme::DataType p_data_type, const StringName &p_name, const Vector<StringName> &p_theme_types) const;

	float get_theme_default_base_scale() const;
	int get_theme_default_font_size() const;

	explicit ThemeOwner(Node *p_host = nullptr) :
			host(p_host) {}
};
