#include "platform/windows/native_menu_windows.h"

#include "platform/windows/windows_callbacks.h"
#include "scene/resources/image_texture.h"
#include "servers/display/display_server.h"

namespace {

// Every insertion's masks and types.
constexpr UINT MASK_ITEM = MIIM_FTYPE | MIIM_STRING | MIIM_DATA;
constexpr UINT MASK_ICON_ITEM = MIIM_FTYPE | MIIM_BITMAP | MIIM_STRING | MIIM_DATA;

} // namespace

NativeMenuWindows::NativeMenuWindows() {}

NativeMenuWindows::~NativeMenuWindows() {
	// Menus still alive are reported by the owner; their native menus and
	// entries are not touched.
	menu_by_handle.clear();
}

NativeMenuWindows::MenuData *NativeMenuWindows::_get_menu(const RID &p_rid) const {
	MenuData **md = menu_owner.get_or_null(p_rid);
	return md ? *md : nullptr;
}

bool NativeMenuWindows::_read_item(HMENU p_menu, int p_idx, UINT p_mask, MENUITEMINFOW &r_info) {
	r_info = {};
	r_info.cbSize = sizeof(MENUITEMINFOW);
	r_info.fMask = p_mask;
	return GetMenuItemInfoW(p_menu, UINT(p_idx), TRUE, &r_info);
}

bool NativeMenuWindows::_write_item(HMENU p_menu, int p_idx, const MENUITEMINFOW &p_info) {
	return SetMenuItemInfoW(p_menu, UINT(p_idx), TRUE, &p_info);
}

bool NativeMenuWindows::_read_label(HMENU p_menu, int p_idx, String &r_label) {
	MENUITEMINFOW info;
	if (!_read_item(p_menu, p_idx, MIIM_STRING, info)) {
		return false;
	}
	Vector<char16_t> buffer;
	buffer.resize(int(info.cch) + 1);
	info.cch = UINT(buffer.size());
	info.dwTypeData = reinterpret_cast<LPWSTR>(buffer.ptrw());
	if (!GetMenuItemInfoW(p_menu, UINT(p_idx), TRUE, &info)) {
		return false;
	}
	r_label = String();
	r_label.append_utf16(buffer.ptr());
	return true;
}

HBITMAP NativeMenuWindows::_make_icon_bitmap(const Ref<Image> &p_image) {
	p_image->convert(Image::FORMAT_RGBA8);
	const Vector2i size = p_image->get_size();
	BITMAPV5HEADER header = {};
	header.bV5Size = sizeof(BITMAPV5HEADER);
	header.bV5Width = size.x;
	header.bV5Height = -size.y;
	header.bV5Planes = 1;
	header.bV5BitCount = 32;
	header.bV5Compression = BI_BITFIELDS;
	header.bV5RedMask = 0x00FF0000;
	header.bV5GreenMask = 0x0000FF00;
	header.bV5BlueMask = 0x000000FF;
	header.bV5AlphaMask = 0xFF000000;
	HDC dc = GetDC(nullptr);
	void *bits = nullptr;
	HBITMAP bitmap = CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
	if (bitmap && bits) {
		uint32_t *words = static_cast<uint32_t *>(bits);
		for (int i = 0; i < size.x * size.y; i++) {
			words[i] = p_image->get_pixel(i % size.x, i / size.x).to_argb32();
		}
	}
	if (dc) {
		ReleaseDC(nullptr, dc);
	}
	return bitmap;
}

void NativeMenuWindows::_prepare_icon(MenuItemEntry &r_entry, const Ref<Texture2D> &p_icon) {
	if (p_icon.is_null() || p_icon->get_width() <= 0 || p_icon->get_height() <= 0) {
		return;
	}
	const Ref<Image> image = p_icon->get_image();
	if (image.is_null()) {
		return;
	}
	// A copy, so the texture's own image is never altered.
	r_entry.icon_image = image->duplicate();
	if (r_entry.icon_image->is_compressed()) {
		r_entry.icon_image->decompress();
	}
	r_entry.icon_bitmap = _make_icon_bitmap(r_entry.icon_image);
}

int NativeMenuWindows::_insert(MenuData *p_md, int p_index, MenuItemEntry *p_entry, const String *p_label, UINT p_mask, UINT p_type, HMENU p_submenu) {
	const int count = GetMenuItemCount(p_md->menu);
	int position = p_index;
	if (p_index == -1) {
		position = count;
	} else if (p_index < 0) {
		position = 0;
	} else if (p_index > count) {
		position = count;
	}
	Char16String label;
	if (p_label) {
		label = p_label->utf16();
	}
	static char16_t empty[1] = { 0 };
	MENUITEMINFOW info = {};
	info.cbSize = sizeof(MENUITEMINFOW);
	info.fMask = p_mask;
	info.fType = p_type;
	info.dwItemData = reinterpret_cast<uintptr_t>(p_entry);
	if (p_label) {
		info.dwTypeData = label.length() ? reinterpret_cast<LPWSTR>(label.ptrw()) : reinterpret_cast<LPWSTR>(empty);
	}
	info.hbmpItem = p_entry->icon_bitmap;
	info.hSubMenu = p_submenu;
	if (!InsertMenuItemW(p_md->menu, UINT(position), TRUE, &info)) {
		memdelete(p_entry);
		return -1;
	}
	return position;
}

NativeMenuWindows::MenuItemEntry *NativeMenuWindows::_new_entry(const Callable &p_callback, const Variant &p_tag, int32_t p_check_kind) {
	MenuItemEntry *entry = memnew(MenuItemEntry);
	entry->callback = p_callback;
	entry->tag = p_tag;
	entry->check_kind = p_check_kind;
	return entry;
}

int NativeMenuWindows::_add_plain(MenuData *p_md, const String &p_label, const Callable &p_callback, const Variant &p_tag, int p_index, int32_t p_check_kind) {
	return _insert(p_md, p_index, _new_entry(p_callback, p_tag, p_check_kind), &p_label, MASK_ITEM, p_check_kind == CHECK_RADIO ? MFT_RADIOCHECK : MFT_STRING, nullptr);
}

int NativeMenuWindows::_add_icon(MenuData *p_md, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Variant &p_tag, int p_index, int32_t p_check_kind) {
	MenuItemEntry *entry = _new_entry(p_callback, p_tag, p_check_kind);
	_prepare_icon(*entry, p_icon);
	const HBITMAP bitmap = entry->icon_bitmap;
	const int position = _insert(p_md, p_index, entry, &p_label, MASK_ICON_ITEM, p_check_kind == CHECK_RADIO ? MFT_RADIOCHECK : MFT_STRING, nullptr);
	if (position < 0 && bitmap) {
		DeleteObject(bitmap);
	}
	return position;
}

// --- Menus --------------------------------------------------------------------------------------

RID NativeMenuWindows::create_menu() {
	MenuData *md = memnew(MenuData);
	md->menu = CreatePopupMenu();
	MENUINFO info = {};
	info.cbSize = sizeof(MENUINFO);
	info.fMask = MIM_STYLE;
	info.dwStyle = MNS_NOTIFYBYPOS;
	SetMenuInfo(md->menu, &info);
	const RID rid = menu_owner.make_rid(md);
	menu_by_handle[md->menu] = rid;
	return rid;
}

bool NativeMenuWindows::has_menu(const RID &p_rid) const {
	return menu_owner.owns(p_rid);
}

void NativeMenuWindows::free_menu(const RID &p_rid) {
	MenuData *md = _get_menu(p_rid);
	if (!md) {
		return;
	}
	// Items first, so DestroyMenu never reaches a submenu with a RID of its own.
	clear(p_rid);
	DestroyMenu(md->menu);
	menu_owner.free(p_rid);
	menu_by_handle.erase(md->menu);
	memdelete(md);
}

Vector2 NativeMenuWindows::get_size(const RID &p_rid) const {
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, Vector2());
	Vector2 size;
	const int count = GetMenuItemCount(md->menu);
	for (int i = 0; i < count; i++) {
		RECT rect;
		if (GetMenuItemRect(nullptr, md->menu, UINT(i), &rect)) {
			size.x = MAX(size.x, float(rect.right - rect.left));
			size.y += float(rect.bottom - rect.top);
		}
	}
	return size;
}

void NativeMenuWindows::popup(const RID &p_rid, const Vector2i &p_position) {
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL(md);
	DisplayServer *ds = DisplayServer::get_singleton();
	HWND owner = ds ? reinterpret_cast<HWND>(intptr_t(ds->window_get_native_handle(DisplayServer::WINDOW_HANDLE, DisplayServer::MAIN_WINDOW_ID))) : nullptr;
	const UINT flags = TPM_VERPOSANIMATION | (md->is_rtl ? UINT(TPM_LAYOUTRTL) : 0u);
	SetForegroundWindow(owner);
	TrackPopupMenuEx(md->menu, flags, p_position.x, p_position.y, owner, nullptr);
	// The menu may have been freed by an item's callback meanwhile: read
	// the close callback again.
	const MenuData *after = _get_menu(p_rid);
	if (after) {
		call_reporting_failure(after->close_callback, nullptr, 0, "Failed to execute popup close callback: %s.");
	}
	PostMessageW(owner, WM_NULL, 0, 0);
}

void NativeMenuWindows::set_interface_direction(const RID &p_rid, bool p_is_rtl) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL(md);
	md->is_rtl = p_is_rtl;
}

void NativeMenuWindows::set_popup_close_callback(const RID &p_rid, const Callable &p_callback) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL(md);
	md->close_callback = p_callback;
}

Callable NativeMenuWindows::get_popup_close_callback(const RID &p_rid) const {
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, Callable());
	return md->close_callback;
}

int NativeMenuWindows::get_item_count(const RID &p_rid) const {
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, 0);
	return GetMenuItemCount(md->menu);
}

// --- Insertion ----------------------------------------------------------------------------------

int NativeMenuWindows::add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid, const Variant &p_tag, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	const MenuData *md_sub = _get_menu(p_submenu_rid);
	ERR_FAIL_NULL_V(md_sub, -1);
	ERR_FAIL_COND_V_MSG(md->menu == md_sub->menu, -1, "Can't set submenu to self!");
	MenuItemEntry *entry = memnew(MenuItemEntry);
	entry->tag = p_tag;
	return _insert(md, p_index, entry, &p_label, MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU | MIIM_DATA, MFT_STRING, md_sub->menu);
}

int NativeMenuWindows::add_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_plain(md, p_label, p_callback, p_tag, p_index, CHECK_NONE);
}

int NativeMenuWindows::add_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_plain(md, p_label, p_callback, p_tag, p_index, CHECK_BOX);
}

int NativeMenuWindows::add_radio_check_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_plain(md, p_label, p_callback, p_tag, p_index, CHECK_RADIO);
}

int NativeMenuWindows::add_icon_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_icon(md, p_icon, p_label, p_callback, p_tag, p_index, CHECK_NONE);
}

int NativeMenuWindows::add_icon_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_icon(md, p_icon, p_label, p_callback, p_tag, p_index, CHECK_BOX);
}

int NativeMenuWindows::add_icon_radio_check_item(const RID &p_rid, const Ref<Texture2D> &p_icon, const String &p_label, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _add_icon(md, p_icon, p_label, p_callback, p_tag, p_index, CHECK_RADIO);
}

int NativeMenuWindows::add_multistate_item(const RID &p_rid, const String &p_label, int p_max_states, int p_default_state, const Callable &p_callback, const Callable &p_key_callback, const Variant &p_tag, Key p_accel, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	MenuItemEntry *entry = _new_entry(p_callback, p_tag, CHECK_NONE);
	entry->max_states = p_max_states;
	entry->state = p_default_state;
	return _insert(md, p_index, entry, &p_label, MASK_ITEM, MFT_STRING, nullptr);
}

int NativeMenuWindows::add_separator(const RID &p_rid, int p_index) {
	MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	return _insert(md, p_index, memnew(MenuItemEntry), nullptr, MIIM_FTYPE | MIIM_DATA, MFT_SEPARATOR, nullptr);
}

// --- Searching ----------------------------------------------------------------------------------

int NativeMenuWindows::find_item_index_with_text(const RID &p_rid, const String &p_text) const {
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	const int count = GetMenuItemCount(md->menu);
	for (int i = 0; i < count; i++) {
		String label;
		if (_read_label(md->menu, i, label) && label == p_text) {
			return i;
		}
	}
	return -1;
}

int NativeMenuWindows::find_item_index_with_tag(const RID &p_rid, const Variant &p_tag) const {
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL_V(md, -1);
	const int count = GetMenuItemCount(md->menu);
	for (int i = 0; i < count; i++) {
		MENUITEMINFOW info;
		if (_read_item(md->menu, i, MIIM_DATA, info) && _entry(info) && _entry(info)->tag.hash_compare(p_tag)) {
			return i;
		}
	}
	return -1;
}

// --- Item queries -------------------------------------------------------------------------------

// Position checks, the menu lookup and the item read of one query; leaves
// the function with its failure value when any of them fails.
#define ITEM_QUERY(m_mask, m_retval)                  \
	ERR_FAIL_COND_V(p_idx < 0, m_retval);             \
	const MenuData *md = _get_menu(p_rid);            \
	ERR_FAIL_NULL_V(md, m_retval);                    \
	const int count = GetMenuItemCount(md->menu);     \
	ERR_FAIL_COND_V(p_idx >= count, m_retval);        \
	MENUITEMINFOW info;                               \
	if (!_read_item(md->menu, p_idx, m_mask, info)) { \
		return m_retval;                              \
	}

#define ITEM_CHANGE(m_mask)                           \
	ERR_FAIL_COND(p_idx < 0);                         \
	const MenuData *md = _get_menu(p_rid);            \
	ERR_FAIL_NULL(md);                                \
	const int count = GetMenuItemCount(md->menu);     \
	ERR_FAIL_COND(p_idx >= count);                    \
	MENUITEMINFOW info;                               \
	if (!_read_item(md->menu, p_idx, m_mask, info)) { \
		return;                                       \
	}

bool NativeMenuWindows::is_item_checked(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_STATE | MIIM_DATA, false);
	return _entry(info) && _entry(info)->checked;
}

bool NativeMenuWindows::is_item_checkable(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_DATA, false);
	return _entry(info) && _entry(info)->check_kind == CHECK_BOX;
}

bool NativeMenuWindows::is_item_radio_checkable(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_DATA, false);
	return _entry(info) && _entry(info)->check_kind == CHECK_RADIO;
}

bool NativeMenuWindows::is_item_disabled(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_STATE, false);
	return (info.fState & MFS_DISABLED) == MFS_DISABLED;
}

int NativeMenuWindows::get_item_state(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_DATA, -1);
	return _entry(info) ? _entry(info)->state : -1;
}

int NativeMenuWindows::get_item_max_states(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_DATA, -1);
	return _entry(info) ? _entry(info)->max_states : -1;
}

Callable NativeMenuWindows::get_item_callback(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_DATA, Callable());
	return _entry(info) ? _entry(info)->callback : Callable();
}

Variant NativeMenuWindows::get_item_tag(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_DATA, Variant());
	return _entry(info) ? _entry(info)->tag : Variant();
}

String NativeMenuWindows::get_item_text(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_STRING, String());
	String label;
	return _read_label(md->menu, p_idx, label) ? label : String();
}

RID NativeMenuWindows::get_item_submenu(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_SUBMENU, RID());
	const RID *rid = menu_by_handle.getptr(info.hSubMenu);
	return rid ? *rid : RID();
}

Ref<Texture2D> NativeMenuWindows::get_item_icon(const RID &p_rid, int p_idx) const {
	ITEM_QUERY(MIIM_DATA, Ref<Texture2D>());
	if (!_entry(info)) {
		return Ref<Texture2D>();
	}
	return ImageTexture::create_from_image(_entry(info)->icon_image);
}

// --- Item changes -------------------------------------------------------------------------------

void NativeMenuWindows::set_item_checked(const RID &p_rid, int p_idx, bool p_checked) {
	ITEM_CHANGE(MIIM_STATE | MIIM_DATA);
	MenuItemEntry *entry = _entry(info);
	if (!entry) {
		return;
	}
	entry->checked = p_checked;
	info.fState = p_checked ? (info.fState | MFS_CHECKED) : (info.fState & ~UINT(MFS_CHECKED));
	_write_item(md->menu, p_idx, info);
}

void NativeMenuWindows::_set_check_kind(HMENU p_menu, int p_idx, MENUITEMINFOW &r_info, int32_t p_kind) {
	MenuItemEntry *entry = _entry(r_info);
	if (!entry) {
		return;
	}
	entry->check_kind = p_kind;
	// Only radio items show the round mark.
	r_info.fType = p_kind == CHECK_RADIO ? (r_info.fType | MFT_RADIOCHECK) : (r_info.fType & ~UINT(MFT_RADIOCHECK));
	_write_item(p_menu, p_idx, r_info);
}

void NativeMenuWindows::set_item_checkable(const RID &p_rid, int p_idx, bool p_checkable) {
	ITEM_CHANGE(MIIM_FTYPE | MIIM_DATA);
	_set_check_kind(md->menu, p_idx, info, p_checkable ? CHECK_BOX : CHECK_NONE);
}

void NativeMenuWindows::set_item_radio_checkable(const RID &p_rid, int p_idx, bool p_checkable) {
	ITEM_CHANGE(MIIM_FTYPE | MIIM_DATA);
	_set_check_kind(md->menu, p_idx, info, p_checkable ? CHECK_RADIO : CHECK_NONE);
}

void NativeMenuWindows::set_item_callback(const RID &p_rid, int p_idx, const Callable &p_callback) {
	ITEM_CHANGE(MIIM_DATA);
	if (MenuItemEntry *entry = _entry(info)) {
		entry->callback = p_callback;
	}
}

void NativeMenuWindows::set_item_tag(const RID &p_rid, int p_idx, const Variant &p_tag) {
	ITEM_CHANGE(MIIM_DATA);
	if (MenuItemEntry *entry = _entry(info)) {
		entry->tag = p_tag;
	}
}

void NativeMenuWindows::set_item_text(const RID &p_rid, int p_idx, const String &p_text) {
	ITEM_CHANGE(MIIM_FTYPE | MIIM_STRING | MIIM_DATA);
	Char16String label = p_text.utf16();
	static char16_t empty[1] = { 0 };
	info.dwTypeData = label.length() ? reinterpret_cast<LPWSTR>(label.ptrw()) : reinterpret_cast<LPWSTR>(empty);
	_write_item(md->menu, p_idx, info);
}

void NativeMenuWindows::set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu_rid) {
	ITEM_CHANGE(MIIM_SUBMENU);
	HMENU submenu = nullptr;
	if (p_submenu_rid.is_valid()) {
		// A RID that names no menu is refused like one added with it.
		const MenuData *md_sub = _get_menu(p_submenu_rid);
		ERR_FAIL_NULL(md_sub);
		ERR_FAIL_COND_MSG(md->menu == md_sub->menu, "Can't set submenu to self!");
		submenu = md_sub->menu;
	}
	info.hSubMenu = submenu;
	_write_item(md->menu, p_idx, info);
}

void NativeMenuWindows::set_item_disabled(const RID &p_rid, int p_idx, bool p_disabled) {
	ITEM_CHANGE(MIIM_STATE);
	info.fState = p_disabled ? (info.fState | MFS_DISABLED) : (info.fState & ~UINT(MFS_DISABLED));
	_write_item(md->menu, p_idx, info);
}

void NativeMenuWindows::set_item_state(const RID &p_rid, int p_idx, int p_state) {
	ITEM_CHANGE(MIIM_DATA);
	if (MenuItemEntry *entry = _entry(info)) {
		entry->state = p_state;
	}
}

void NativeMenuWindows::set_item_max_states(const RID &p_rid, int p_idx, int p_max_states) {
	ITEM_CHANGE(MIIM_DATA);
	if (MenuItemEntry *entry = _entry(info)) {
		entry->max_states = p_max_states;
	}
}

void NativeMenuWindows::set_item_icon(const RID &p_rid, int p_idx, const Ref<Texture2D> &p_icon) {
	ITEM_CHANGE(MIIM_BITMAP | MIIM_DATA);
	MenuItemEntry *entry = _entry(info);
	if (!entry) {
		return;
	}
	if (entry->icon_bitmap) {
		DeleteObject(entry->icon_bitmap);
		entry->icon_bitmap = nullptr;
	}
	entry->icon_image.unref();
	_prepare_icon(*entry, p_icon);
	if (!entry->icon_bitmap) {
		entry->icon_image.unref();
	}
	info.hbmpItem = entry->icon_bitmap;
	_write_item(md->menu, p_idx, info);
}

// --- Removal ------------------------------------------------------------------------------------

void NativeMenuWindows::_remove_at(HMENU p_menu, int p_idx) {
	MENUITEMINFOW info;
	if (_read_item(p_menu, p_idx, MIIM_DATA, info) && _entry(info)) {
		MenuItemEntry *entry = _entry(info);
		if (entry->icon_bitmap) {
			DeleteObject(entry->icon_bitmap);
		}
		memdelete(entry);
	}
	RemoveMenu(p_menu, UINT(p_idx), MF_BYPOSITION);
}

void NativeMenuWindows::remove_item(const RID &p_rid, int p_idx) {
	ERR_FAIL_COND(p_idx < 0);
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL(md);
	const int count = GetMenuItemCount(md->menu);
	ERR_FAIL_COND(p_idx >= count);
	_remove_at(md->menu, p_idx);
}

void NativeMenuWindows::clear(const RID &p_rid) {
	const MenuData *md = _get_menu(p_rid);
	ERR_FAIL_NULL(md);
	const int count = GetMenuItemCount(md->menu);
	for (int i = 0; i < count; i++) {
		_remove_at(md->menu, 0);
	}
}

// --- Activation ---------------------------------------------------------------------------------

void NativeMenuWindows::_menu_activate(HMENU p_menu, int p_index) {
	const RID *rid = menu_by_handle.getptr(p_menu);
	if (!rid) {
		return;
	}
	const MenuData *md = _get_menu(*rid);
	if (!md || p_index < 0 || p_index >= GetMenuItemCount(md->menu)) {
		return;
	}
	MENUITEMINFOW info;
	if (!_read_item(md->menu, p_index, MIIM_STATE | MIIM_DATA, info) || !_entry(info)) {
		return;
	}
	// Copies: the callback may remove the item.
	const Callable callback = _entry(info)->callback;
	const Variant tag = _entry(info)->tag;
	const Variant *args[1] = { &tag };
	call_reporting_failure(callback, args, 1, "Failed to execute menu callback: %s.");
}
