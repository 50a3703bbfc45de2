#!/usr/bin/env python3
"""Writes servers/rendering/renderer_routes.gen.h from the operation table.

Each operation of rendering_server_operations.h is given the render-side
object that owns it (by name, see route()) and the way the default server
forwards it (see kind()). The header lists, per owner, one X-macro row per
operation:

  RS_ROUTE_CREATE(OWNER, base, (parameters), (argument names))
      a creator `base_create`: the owner allocates with `base_allocate()`
      on the calling thread and sets the object up with
      `base_initialize(RID p_rid, parameters...)`.
  RS_ROUTE_OP(OWNER, KIND, CHANGES, return type, name, const-ness,
              (parameters), (argument names))
      KIND is SET (returns nothing: queued), GET (returns a value: waits),
      WAIT (returns nothing but fills the caller's data: waits) or DIRECT
      (called on the calling thread in every mode);
      CHANGES is 1 when the call counts as a change of rendering state.
  RS_ROUTE_INIT(OWNER, name, (parameters), (argument names),
                init_name, (init parameters), (init argument names))
      a texture creator (RENDERER_ROUTES_TEXTURE_INIT): every texture RID
      comes from `texture_allocate()`; `init_name(RID p_rid, ...)` sets it
      up, on the calling thread when the compositor allows asynchronous
      set-up, else on the server thread.

Types declared in RenderingServer are written qualified so the rows can
be expanded outside that class. Operations the server implements itself
(the server-wide family and the composite creators) are left out.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
TABLE = ROOT / "servers/rendering/rendering_server_operations.h"
SERVER = ROOT / "servers/rendering/rendering_server.h"
OUT = ROOT / "servers/rendering/renderer_routes.gen.h"

OWNERS = ["TEXTURE", "MATERIAL", "MESH", "MULTIMESH", "LIGHT", "GI", "PARTICLES", "FOG", "UTILITIES",
          "CAMERA_ATTRIBUTES", "VIEWPORT", "SCENE", "CANVAS"]

SCENE_SETTINGS = {
    "material_set_use_debanding", "positional_soft_shadow_filter_set_quality",
    "directional_soft_shadow_filter_set_quality", "light_projectors_set_filter", "decals_set_filter",
    "voxel_gi_set_quality", "lightmaps_set_bicubic_filter", "screen_space_roughness_limiter_set_active",
    "sub_surface_scattering_set_quality", "sub_surface_scattering_set_scale", "bake_render_uv2",
    "gi_set_use_half_resolution",
}
# Getters that still count as a change of rendering state.
COUNTING_GETTERS = {
    "lightmap_get_shadowmask_mode", "particles_get_emitting", "particles_is_inactive",
    "particles_get_current_aabb", "viewport_get_render_info", "sky_bake_panorama",
    "environment_bake_panorama", "bake_render_uv2", "canvas_item_get_debug_redraw",
    "_debug_canvas_item_get_rect", "global_shader_parameter_get_list",
}
# Return nothing but must finish before the caller goes on.
WAITING = {"texture_list_usage", "mesh_list_usage", "get_shader_parameter_list", "instance_geometry_get_shader_parameter_list",
           "canvas_item_get_instance_shader_parameter_list"}
# Waiting operations that still count as a change of rendering state.
COUNTING_WAITS = {"texture_list_usage", "mesh_list_usage"}
# Called on the calling thread in every mode.
DIRECT = {"texture_create_from_native_handle"}
# Multimesh operations the mesh storage's base class answers itself (the
# interpolation state); every other one has a renderer twice named with a
# leading underscore, which the base calls straight through (PASS) or only for
# multimeshes that are not interpolated (OWN).
MULTIMESH_BASE_ONLY = {"multimesh_set_buffer_interpolated", "multimesh_set_physics_interpolated",
                       "multimesh_set_physics_interpolation_quality", "multimesh_instance_reset_physics_interpolation",
                       "multimesh_instances_reset_physics_interpolation"}
MULTIMESH_OWN = {"multimesh_allocate_data", "multimesh_instance_set_transform", "multimesh_instance_set_transform_2d",
                 "multimesh_instance_set_color", "multimesh_instance_set_custom_data", "multimesh_set_buffer"}
# Built by the default server from several storage calls.
COMPOSITE = {"shader_create_from_code", "material_create_from_shader"}
# Answered like getters although they create.
CREATE_AS_GETTER = {"shadow_atlas_create"}


def route(name):
    if name in SCENE_SETTINGS:
        return "SCENE"
    prefixes = [
        # Canvas textures live in the texture storage, which sets them up
        # and frees them with the other textures.
        ("texture_", "TEXTURE"), ("decal_", "TEXTURE"), ("canvas_texture_", "TEXTURE"),
        ("shader_", "MATERIAL"), ("material_", "MATERIAL"), ("global_shader_parameter", "MATERIAL"),
        ("get_shader_parameter_list", "MATERIAL"),
        # Multimeshes live in the mesh storage, whose base class implements
        # their public operations (interpolation) over the renderer's own.
        ("mesh_", "MESH"), ("multimesh_", "MULTIMESH"), ("skeleton_", "MESH"),
        ("directional_light_create", "LIGHT"), ("omni_light_create", "LIGHT"), ("spot_light_create", "LIGHT"),
        ("light_", "LIGHT"), ("directional_shadow_atlas_set_size", "LIGHT"), ("shadow_atlas_", "LIGHT"),
        ("reflection_probe_", "LIGHT"), ("lightmap_", "LIGHT"),
        ("voxel_gi_", "GI"), ("sdfgi_invalidate", "GI"),
        ("particles_", "PARTICLES"), ("fog_volume_", "FOG"), ("visibility_notifier_", "UTILITIES"),
        ("viewport_", "VIEWPORT"), ("camera_attributes_", "CAMERA_ATTRIBUTES"),
        ("canvas_", "CANVAS"), ("_debug_canvas_item", "CANVAS"),
        ("occluder_", "SCENE"), ("camera_", "SCENE"), ("sky_", "SCENE"), ("compositor_", "SCENE"),
        ("environment_", "SCENE"), ("scenario_", "SCENE"), ("instance", "SCENE"),
    ]
    for prefix, owner in prefixes:
        if name.startswith(prefix):
            return owner
    sys.exit(f"no owner for operation {name}")


def split_rows(text):
    rows = []
    for m in re.finditer(r"^\s*RS_OP\(", text, re.M):
        i = m.end()
        depth = 1
        j = i
        while depth:
            if text[j] == "(":
                depth += 1
            elif text[j] == ")":
                depth -= 1
            j += 1
        body = text[i:j - 1]
        parts, depth, cur = [], 0, ""
        for ch in body:
            if ch == "," and depth == 0:
                parts.append(cur.strip())
                cur = ""
                continue
            depth += ch == "("
            depth -= ch == ")"
            cur += ch
        parts.append(cur.strip())
        rows.append(parts)
    return rows


def main():
    text = TABLE.read_text()
    server_wide = text[text.index("#define RENDERING_SERVER_SERVER_WIDE_OPERATIONS"):]
    server_wide = server_wide[:server_wide.index("#define RENDERING_SERVER_OPERATIONS(")]
    skip = {r[1] for r in split_rows(server_wide)}
    nested = set(re.findall(r"^\s*(?:enum|struct) (\w+)", SERVER.read_text(), re.M)) | set(re.findall(r"^\s*typedef [^(]*\(\*(\w+)\)", SERVER.read_text(), re.M))
    nested -= {"RenderingServer"}
    qual = re.compile(r"(?<![\w:])(" + "|".join(sorted(nested, key=len, reverse=True)) + r")\b")

    def q(s):
        return qual.sub(r"RenderingServer::\1", s)

    rows = {o: [] for o in OWNERS}
    texture_inits = []
    multimesh_renderer = []
    for ret, name, const, params, args in split_rows(text[:text.index("#define RENDERING_SERVER_SERVER_WIDE_OPERATIONS")]):
        if name in skip or name in COMPOSITE:
            continue
        owner = route(name)
        if name in DIRECT:
            rows[owner].append(f"RS_ROUTE_OP({owner}, DIRECT, 0, {q(ret)}, {name}, {const}, {q(params)}, {args})")
            continue
        if owner == "TEXTURE" and name.startswith("texture_") and ret == "RID" and name.endswith("_create"):
            init = name[:-len("_create")] + "_initialize"
            inner = params[1:-1].strip()
            init_params = "(RID p_rid" + (", " + q(inner) if inner else "") + ")"
            inner_args = args[1:-1].strip()
            init_args = "(p_rid" + (", " + inner_args if inner_args else "") + ")"
            texture_inits.append(f"RS_ROUTE_INIT({owner}, {name}, {q(params)}, {args}, {init}, {init_params}, {init_args})")
            continue
        if ret == "RID" and name.endswith("_create") and name not in CREATE_AS_GETTER:
            if params != "()":
                sys.exit(f"creator {name} takes parameters; give it an initialisation row")
            base = name[:-len("_create")]
            rows[owner].append(f"RS_ROUTE_CREATE({owner}, {base}, {q(params)}, {args})")
            if owner == "MULTIMESH":
                multimesh_renderer += [f"OP(MULTIMESH, PASS, 0, RID, {base}_allocate, RS_NOCONST, (), ())",
                                       f"OP(MULTIMESH, PASS, 0, void, {base}_initialize, RS_NOCONST, (RID p_rid), (p_rid))",
                                       f"OP(MULTIMESH, PASS, 0, void, {base}_free, RS_NOCONST, (RID p_rid), (p_rid))"]
            continue
        if owner == "MULTIMESH" and name not in MULTIMESH_BASE_ONLY:
            how = "OWN" if name in MULTIMESH_OWN else "PASS"
            multimesh_renderer.append(f"OP(MULTIMESH, {how}, 0, {q(ret)}, {name}, {const}, {q(params)}, {args})")
        if ret == "void":
            kind, changes = ("WAIT", int(name in COUNTING_WAITS)) if name in WAITING else ("SET", 1)
        else:
            kind, changes = "GET", int(name in COUNTING_GETTERS)
        rows[owner].append(f"RS_ROUTE_OP({owner}, {kind}, {changes}, {q(ret)}, {name}, {const}, {q(params)}, {args})")

    out = ["// Generated by scripts/gen_renderer_routes.py from rendering_server_operations.h; do not edit.",
           "// The operations of the rendering server, grouped by the render-side object that owns",
           "// them, with the way the default server forwards each (see the script).",
           "#pragma once", ""]
    for owner in OWNERS:
        out.append(f"#define RENDERER_ROUTES_{owner}(RS_ROUTE_OP, RS_ROUTE_CREATE) \\")
        body = rows[owner]
        for k, row in enumerate(body):
            out.append("\t" + row + (" \\" if k + 1 < len(body) else ""))
        if not body:
            out.append("\t/* none */")
        out.append("")
    out.append("#define RENDERER_ROUTES_TEXTURE_INIT(RS_ROUTE_INIT) \\")
    for k, row in enumerate(texture_inits):
        out.append("\t" + row + (" \\" if k + 1 < len(texture_inits) else ""))
    out.append("")
    out.append("// The renderer's own multimesh operations, each named `_` + the public name")
    out.append("// given here; PASS when the public one only forwards, OWN when it forwards")
    out.append("// only multimeshes that are not interpolated.")
    out.append("#define RENDERER_MULTIMESH_OPS(OP) \\")
    for k, row in enumerate(multimesh_renderer):
        out.append("\t" + row + (" \\" if k + 1 < len(multimesh_renderer) else ""))
    out.append("")
    out.append("#define RENDERER_ROUTES(RS_ROUTE_OP, RS_ROUTE_CREATE) \\")
    for k, owner in enumerate(OWNERS):
        out.append(f"\tRENDERER_ROUTES_{owner}(RS_ROUTE_OP, RS_ROUTE_CREATE)" + (" \\" if k + 1 < len(OWNERS) else ""))
    OUT.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
