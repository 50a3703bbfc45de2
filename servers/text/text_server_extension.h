// TextServerExtension: a text server whose operations come from a script
// attached to the instance or from a class of a native extension library.
// Each operation `name` forwards to the overridable `_name` (same arguments);
// when neither supplies it, a required overridable is reported once per
// process and the operation answers a fixed default, an optional one answers
// that default or runs TextServer's own body (text_server_ops.inc says which).
//
// Exceptions: font_get_global_oversampling is 1.0 and
// font_set_global_oversampling does nothing, whatever is supplied; the four
// drawing operations also try their older overridables without the
// oversampling argument (extension libraries only); _shaped_text_get_carets
// fills the zeroed caret record it is handed.
//
// Scripts cannot hand back native addresses: a script's glyph pointer arrives
// as null (reported), so only native libraries supply glyph arrays.
//
// Resolution is cached per object and overridable; the forwarding takes no
// lock.
#pragma once

#include "servers/text/text_server.h"

VX_EXTENSION_PTR_NAME(Glyph, "Glyph")
VX_EXTENSION_PTR_NAME(CaretInfo, "CaretInfo")
VX_EXTENSION_PTR_NAME(uint8_t, "uint8_t")

class TextServerExtension : public TextServer {
	VXCLASS(TextServerExtension, TextServer);

protected:
	static void _bind_methods();

public:
#define TS_OP(m_ret, m_name, m_const, m_kind, m_bind, m_dummy, m_unsupplied, m_params, ...) \
	m_ret m_name(TS_MAP(TS_P_DECL, TS_COMMA, m_params)) TS_CONST_##m_const override;
#include "servers/text/text_server_ops.inc"
#undef TS_OP

	// The overridables, in registration order.
#define TS_VIRT_C_PR VXVIRTUAL_REQUIRED_CONST
#define TS_VIRT_M_PR VXVIRTUAL_REQUIRED
#define TS_VIRT_C_PO VXVIRTUAL_CONST
#define TS_VIRT_M_PO VXVIRTUAL
#define TS_VIRT_C_BF VXVIRTUAL_CONST
#define TS_VIRT_M_BF VXVIRTUAL
#define TS_VIRT_C_BD VXVIRTUAL_CONST
#define TS_VIRT_M_BD VXVIRTUAL
#define TS_VIRT_S(m_ret, m_name, m_const, m_kind, m_params) TS_CALL(TS_VIRT_##m_const##_##m_kind, ts_ext_arg<m_ret>, _##m_name TS_MAP(TS_P_EXT_TYPE_THEN, TS_NOSEP, m_params))
#define TS_VIRT_N TS_VIRT_S
#define TS_VIRT_X TS_VIRT_S
#define TS_VIRT_Z(m_ret, m_name, m_const, m_kind, m_params)
#define TS_OP(m_ret, m_name, m_const, m_kind, m_bind, m_dummy, m_unsupplied, m_params, ...) TS_VIRT_##m_bind(m_ret, m_name, m_const, m_kind, m_params);
#define TS_OPS_REPORT_FILE "servers/text/text_server_extension.h"
#include "servers/text/text_server_ops.inc"
#undef TS_OPS_REPORT_FILE
#undef TS_OP
#undef TS_VIRT_S
#undef TS_VIRT_N
#undef TS_VIRT_X
#undef TS_VIRT_Z
#undef TS_VIRT_C_PR
#undef TS_VIRT_M_PR
#undef TS_VIRT_C_PO
#undef TS_VIRT_M_PO
#undef TS_VIRT_C_BF
#undef TS_VIRT_M_BF
#undef TS_VIRT_C_BD
#undef TS_VIRT_M_BD

	VXVIRTUAL_CONST(void, _shaped_text_get_carets, RID, int64_t, VXExtensionMutablePtr<CaretInfo>);
	// Older forms, without the oversampling argument.
	VXVIRTUAL_COMPAT_CONST(_font_draw_glyph_compat, void, _font_draw_glyph, RID, RID, int64_t, Vector2, int64_t, Color);
	VXVIRTUAL_COMPAT_CONST(_font_draw_glyph_outline_compat, void, _font_draw_glyph_outline, RID, RID, int64_t, int64_t, Vector2, int64_t, Color);
	VXVIRTUAL_COMPAT_CONST(_shaped_text_draw_compat, void, _shaped_text_draw, RID, RID, Vector2, double, double, Color);
	VXVIRTUAL_COMPAT_CONST(_shaped_text_draw_outline_compat, void, _shaped_text_draw_outline, RID, RID, Vector2, double, double, int64_t, Color);

public:
	TextServerExtension() = default;
	~TextServerExtension() override = default;
};
