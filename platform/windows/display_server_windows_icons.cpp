// The windows' icon, built from an image.
#include "platform/windows/display_server_windows.h"

#include "core/io/image.h"

void DisplayServerWindows::_release_icons() {
	if (icon_big) {
		DestroyIcon(icon_big);
		icon_big = nullptr;
	}
	big_icon_bytes.clear();
	if (icon_small) {
		DestroyIcon(icon_small);
		icon_small = nullptr;
	}
}

void DisplayServerWindows::_send_icon_to_windows(HICON p_icon) {
	for (const RBMap<WindowID, WindowData>::Element *E = windows.front(); E; E = E->next()) {
		SendMessageW(E->value().hWnd, WM_SETICON, ICON_SMALL, LPARAM(p_icon));
		SendMessageW(E->value().hWnd, WM_SETICON, ICON_BIG, LPARAM(p_icon));
	}
}

void DisplayServerWindows::set_icon(const Ref<Image> &p_icon) {
	MutexLock lock(server_lock);
	// The windows let go of the old icon before it is destroyed.
	_send_icon_to_windows(nullptr);
	_release_icons();
	if (p_icon.is_null()) {
		return;
	}
	ERR_FAIL_COND(p_icon->get_width() <= 0 || p_icon->get_height() <= 0);
	Ref<Image> image = p_icon->duplicate();
	if (image->is_compressed()) {
		image->decompress();
	}
	image->convert(Image::FORMAT_RGBA8);
	const int w = image->get_width();
	const int h = image->get_height();
	const Vector<uint8_t> data = image->get_data();

	// An icon resource: the header declares colour and mask halves (twice
	// the height); the rows go bottom-up, each pixel blue, green, red, alpha.
	big_icon_bytes.resize(40 + int64_t(w) * h * 4);
	uint8_t *out = big_icon_bytes.ptrw();
	memset(out, 0, 40);
	BITMAPINFOHEADER header = {};
	header.biSize = 40;
	header.biWidth = w;
	header.biHeight = h * 2;
	header.biPlanes = 1;
	header.biBitCount = 32;
	header.biSizeImage = DWORD(w) * DWORD(h) * 4;
	memcpy(out, &header, sizeof(header));
	const uint8_t *in = data.ptr();
	for (int y = 0; y < h; y++) {
		const uint8_t *row = in + int64_t(h - 1 - y) * w * 4;
		uint8_t *dst = out + 40 + int64_t(y) * w * 4;
		for (int x = 0; x < w; x++) {
			dst[x * 4 + 0] = row[x * 4 + 2];
			dst[x * 4 + 1] = row[x * 4 + 1];
			dst[x * 4 + 2] = row[x * 4 + 0];
			dst[x * 4 + 3] = row[x * 4 + 3];
		}
	}
	icon_big = CreateIconFromResourceEx(out, DWORD(big_icon_bytes.size()), TRUE, 0x30000, 0, 0, LR_DEFAULTSIZE);
	ERR_FAIL_NULL(icon_big);
	_send_icon_to_windows(icon_big);
}
