#include "platform/windows/w32/w32_menu.h"

#include "platform/windows/w32/w32_answers.h"
#include "platform/windows/w32/w32_internal.h"

#include <algorithm>
#include <mutex>

using namespace w32;

namespace {

struct MenuItem {
	UINT type = MFT_STRING;
	UINT state = 0;
	UINT id = 0;
	HMENU submenu = nullptr;
	uintptr_t data = 0;
	std::u16string label;
	HBITMAP bitmap = nullptr;
};

struct Menu {
	DWORD style = 0;
	std::vector<MenuItem> items;
};

std::recursive_mutex menu_lock;
PopupRecord last_popup_record;

// Handles are Menu records; a handle names a menu while it is in this list.
std::vector<Menu *> &live_menus() {
	static std::vector<Menu *> list;
	return list;
}

Menu *live(HMENU p_menu) {
	std::vector<Menu *> &list = live_menus();
	Menu *m = static_cast<Menu *>(p_menu);
	return p_menu && std::find(list.begin(), list.end(), m) != list.end() ? m : nullptr;
}

// The item at a position, or null (last error set).
MenuItem *item_at(HMENU p_menu, UINT p_item, BOOL p_by_position) {
	Menu *m = live(p_menu);
	if (!m) {
		fail(1401); // ERROR_INVALID_MENU_HANDLE
		return nullptr;
	}
	if (!p_by_position || p_item >= m->items.size()) {
		fail(1456); // ERROR_MENU_ITEM_NOT_FOUND
		return nullptr;
	}
	return &m->items[p_item];
}

void apply(MenuItem &r_item, const MENUITEMINFOW &p_info) {
	if (p_info.fMask & MIIM_FTYPE) {
		r_item.type = p_info.fType;
	}
	if (p_info.fMask & MIIM_STATE) {
		r_item.state = p_info.fState;
	}
	if (p_info.fMask & MIIM_ID) {
		r_item.id = p_info.wID;
	}
	if (p_info.fMask & MIIM_SUBMENU) {
		r_item.submenu = p_info.hSubMenu;
	}
	if (p_info.fMask & MIIM_DATA) {
		r_item.data = p_info.dwItemData;
	}
	if ((p_info.fMask & MIIM_STRING) || ((p_info.fMask & MIIM_FTYPE) && !(p_info.fType & MFT_SEPARATOR) && p_info.dwTypeData)) {
		r_item.label = p_info.dwTypeData ? std::u16string(p_info.dwTypeData) : std::u16string();
	}
	if (p_info.fMask & MIIM_BITMAP) {
		r_item.bitmap = p_info.hbmpItem;
	}
}

} // namespace

HMENU CreatePopupMenu() {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	Menu *m = new Menu;
	live_menus().push_back(m);
	return m;
}

BOOL DestroyMenu(HMENU p_menu) {
	std::vector<HMENU> submenus;
	{
		std::lock_guard<std::recursive_mutex> guard(menu_lock);
		Menu *m = live(p_menu);
		if (!m) {
			return fail(1401);
		}
		for (const MenuItem &item : m->items) {
			if (item.submenu) {
				submenus.push_back(item.submenu);
			}
		}
		std::vector<Menu *> &list = live_menus();
		list.erase(std::find(list.begin(), list.end(), m));
		delete m;
	}
	for (HMENU sub : submenus) {
		DestroyMenu(sub);
	}
	return TRUE;
}

BOOL SetMenuInfo(HMENU p_menu, const MENUINFO *p_info) {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	Menu *m = live(p_menu);
	if (!m || !p_info) {
		return fail(ERROR_INVALID_PARAMETER);
	}
	if (p_info->fMask & MIM_STYLE) {
		m->style = p_info->dwStyle;
	}
	return TRUE;
}

BOOL GetMenuInfo(HMENU p_menu, MENUINFO *r_info) {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	Menu *m = live(p_menu);
	if (!m || !r_info) {
		return fail(ERROR_INVALID_PARAMETER);
	}
	if (r_info->fMask & MIM_STYLE) {
		r_info->dwStyle = m->style;
	}
	return TRUE;
}

BOOL InsertMenuItemW(HMENU p_menu, UINT p_item, BOOL p_by_position, const MENUITEMINFOW *p_info) {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	Menu *m = live(p_menu);
	if (!m) {
		return fail(1401);
	}
	if (!p_by_position || !p_info) {
		return fail(ERROR_INVALID_PARAMETER);
	}
	MenuItem item;
	apply(item, *p_info);
	m->items.insert(m->items.begin() + std::min<size_t>(p_item, m->items.size()), item);
	return TRUE;
}

BOOL GetMenuItemInfoW(HMENU p_menu, UINT p_item, BOOL p_by_position, MENUITEMINFOW *r_info) {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	const MenuItem *item = item_at(p_menu, p_item, p_by_position);
	if (!item || !r_info) {
		return FALSE;
	}
	const UINT mask = r_info->fMask;
	if (mask & MIIM_FTYPE) {
		r_info->fType = item->type;
	}
	if (mask & MIIM_STATE) {
		r_info->fState = item->state;
	}
	if (mask & MIIM_ID) {
		r_info->wID = item->id;
	}
	if (mask & MIIM_SUBMENU) {
		r_info->hSubMenu = item->submenu;
	}
	if (mask & MIIM_DATA) {
		r_info->dwItemData = item->data;
	}
	if (mask & MIIM_BITMAP) {
		r_info->hbmpItem = item->bitmap;
	}
	if (mask & MIIM_STRING) {
		if (r_info->dwTypeData && r_info->cch > 0) {
			const size_t n = std::min<size_t>(item->label.size(), r_info->cch - 1);
			std::copy(item->label.begin(), item->label.begin() + n, r_info->dwTypeData);
			r_info->dwTypeData[n] = 0;
		}
		r_info->cch = UINT(item->label.size());
	}
	return TRUE;
}

BOOL SetMenuItemInfoW(HMENU p_menu, UINT p_item, BOOL p_by_position, const MENUITEMINFOW *p_info) {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	MenuItem *item = item_at(p_menu, p_item, p_by_position);
	if (!item || !p_info) {
		return FALSE;
	}
	apply(*item, *p_info);
	return TRUE;
}

int GetMenuItemCount(HMENU p_menu) {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	Menu *m = live(p_menu);
	if (!m) {
		fail(1401);
		return -1;
	}
	return int(m->items.size());
}

BOOL RemoveMenu(HMENU p_menu, UINT p_position, UINT p_flags) {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	if (!item_at(p_menu, p_position, (p_flags & MF_BYPOSITION) != 0)) {
		return FALSE;
	}
	Menu *m = live(p_menu);
	m->items.erase(m->items.begin() + p_position);
	return TRUE;
}

BOOL GetMenuItemRect(HWND, HMENU, UINT, RECT *) {
	return fail(1456);
}

BOOL TrackPopupMenuEx(HMENU p_menu, UINT p_flags, int p_x, int p_y, HWND p_owner, void *) {
	int count = 0;
	bool notify_by_position = false;
	{
		std::lock_guard<std::recursive_mutex> guard(menu_lock);
		Menu *m = live(p_menu);
		if (!m) {
			return fail(1401);
		}
		last_popup_record = { p_menu, p_flags, p_x, p_y, p_owner };
		count = int(m->items.size());
		notify_by_position = (m->style & MNS_NOTIFYBYPOS) != 0;
	}
	const Answer answer = next_answer();
	if (answer.accept && answer.choice >= 0 && answer.choice < count && notify_by_position) {
		PostMessageW(p_owner, WM_MENUCOMMAND, WPARAM(answer.choice), LPARAM(p_menu));
	}
	return TRUE;
}

w32::PopupRecord w32::last_popup() {
	std::lock_guard<std::recursive_mutex> guard(menu_lock);
	return last_popup_record;
}
