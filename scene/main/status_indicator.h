// StatusIndicator: an icon in the system's notification area while the node
// is in the tree and visible, with a tooltip, an optional popup menu and a
// "pressed" signal on clicks. It drives at most one indicator of the display
// server; without that feature (headless) it only keeps its properties.
#pragma once

#include "scene/main/node.h"
#include "scene/resources/texture.h"

class StatusIndicator : public Node {
	VXCLASS(StatusIndicator, Node);

	Ref<Texture2D> icon;
	String tooltip;
	bool visible = true;
	int32_t indicator_id = -1;
	NodePath menu;

	bool _has_feature() const;
	void _create_indicator();
	void _destroy_indicator();

protected:
	void _notification(int p_what);
	static void _bind_methods();

public:
	void _callback(int p_mouse_button, const Vector2i &p_mouse_position);

	void set_icon(const Ref<Texture2D> &p_icon);
	Ref<Texture2D> get_icon() const { return icon; }
	void set_tooltip(const String &p_tooltip);
	String get_tooltip() const { return tooltip; }
	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void set_menu(const NodePath &p_menu);
	NodePath get_menu() const { return menu; }
	// The icon's rectangle on screen; empty without an indicator.
	Rect2 get_rect() const;
	bool has_indicator() const { return indicator_id != -1; }
};
