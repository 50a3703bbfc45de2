// TextServerDummy: the text server that loads no fonts, shapes nothing and
// draws nothing. Queries answer empty or zero values, setters do nothing,
// creators return an empty RID; it keeps no state. Start-up registers it as
// the first text server, so the engine runs without a real one (text then
// measures zero). It reports no features.
//
// Operations it leaves alone run the extension's forwarding (without a
// script: its defaults, reporting the required shaped_get_text,
// shaped_get_span_text and shaped_get_span_object once) or TextServer's own
// bodies on top of these empty answers.
#pragma once

#include "servers/text/text_server_extension.h"

class TextServerDummy : public TextServerExtension {
	VXCLASS(TextServerDummy, TextServerExtension);

protected:
	static void _bind_methods() {}

public:
	String get_name() const override { return "Dummy"; }

#define TS_DUMMY_N(m_ret, m_name, m_const, m_unsupplied, m_params)
#define TS_DUMMY_Y(m_ret, m_name, m_const, m_unsupplied, m_params) \
	m_ret m_name(TS_MAP(TS_P_TYPE, TS_COMMA, m_params)) TS_CONST_##m_const override { return m_unsupplied; }
#define TS_OP(m_ret, m_name, m_const, m_kind, m_bind, m_dummy, m_unsupplied, m_params, ...) TS_DUMMY_##m_dummy(m_ret, m_name, m_const, m_unsupplied, m_params)
#include "servers/text/text_server_ops.inc"
#undef TS_OP
#undef TS_DUMMY_N
#undef TS_DUMMY_Y
};
