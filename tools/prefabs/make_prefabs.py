#!/usr/bin/env python3
"""Writes the match's templates: brick shapes, competitors, skins, effects,
arenas and the colour materials, as JSON under assets/Resources/Game.

Run from anywhere: python3 tools/prefabs/make_prefabs.py [asset-root]
The output is deterministic; re-running rewrites the same files.
"""
import json
import math
import os
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
GAME = os.path.join(ROOT, "Resources", "Game")
RES = "Assets/Resources/Game"

SEAT_COLOURS = {0: "#FF6B5A", 1: "#3FA9F5", 2: "#4CC36A", 3: "#FFC531", -1: "#FFFFFF"}
# Each seat's bricks also carry a pattern, drawn by tools/gen, so seats differ
# in more than hue (the highlight has none).
SEAT_PATTERNS = {0: "stripes", 1: "dots", 2: "chevrons", 3: "rings"}
RED = "#FF3B4E"


def dump(v, indent=0):
    """JSON with short lists of plain values kept on one line."""
    pad = "  " * indent
    if isinstance(v, dict):
        if not v:
            return "{}"
        items = [f'{pad}  {json.dumps(k, ensure_ascii=False)}: {dump(x, indent + 1)}' for k, x in v.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(v, list):
        flat = all(not isinstance(x, (dict, list)) for x in v)
        pairs = all(isinstance(x, list) and all(not isinstance(y, (dict, list)) for y in x) for x in v)
        if flat:
            return json.dumps(v, ensure_ascii=False)
        if pairs and v:
            return "[" + ", ".join(json.dumps(x) for x in v) + "]"
        if not v:
            return "[]"
        return "[\n" + ",\n".join(pad + "  " + dump(x, indent + 1) for x in v) + "\n" + pad + "]"
    return json.dumps(v, ensure_ascii=False)


def write(rel, doc):
    path = os.path.join(GAME, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(dump(doc) + "\n")


def r4(v):
    return round(v, 4)


def pts(points):
    return [[r4(x), r4(y)] for x, y in points]


# ---- outlines -----------------------------------------------------------------

def arc(cx, cy, r, a0, a1, n):
    """n + 1 points from angle a0 to a1 (degrees), both ends included."""
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / n)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / n))) for i in range(n + 1)]


def circle(r, n=16):
    return arc(0, 0, r, 0, 360, n)[:-1]


def regular(n, r, start):
    return [(r * math.cos(math.radians(start + 360 * i / n)), r * math.sin(math.radians(start + 360 * i / n)))
            for i in range(n)]


def area_centroid(poly):
    a = cx = cy = 0.0
    for i in range(len(poly)):
        x0, y0 = poly[i]
        x1, y1 = poly[(i + 1) % len(poly)]
        c = x0 * y1 - x1 * y0
        a += c
        cx += (x0 + x1) * c
        cy += (y0 + y1) * c
    a *= 0.5
    return a, cx / (6 * a), cy / (6 * a)


def centred_ccw(poly):
    a, cx, cy = area_centroid(poly)
    if a < 0:
        poly = list(reversed(poly))
    return [(x - cx, y - cy) for x, y in poly]


def union_of_circles(circles, step_deg):
    """Outline of a union of circles that is star-shaped from the origin."""
    out = []
    for i in range(int(360 / step_deg)):
        phi = math.radians(i * step_deg)
        dx, dy = math.cos(phi), math.sin(phi)
        best = 0.0
        for cx, cy, r in circles:
            b = dx * cx + dy * cy
            c = cx * cx + cy * cy - r * r
            disc = b * b - c
            if disc >= 0:
                best = max(best, b + math.sqrt(disc))
        out.append((best * dx, best * dy))
    return out


def crescent():
    # A bowl-shaped moon: the outer disc minus a disc set higher, with the
    # horn tips cut blunt so no piece of the body is a sliver.
    outer = arc(0, 0, 0.52, 200, 340, 9)
    inner = arc(0, 0.2, 0.40, 335, 205, 7)
    return outer + inner


def arch():
    outer = arc(0, 0, 0.75, 0, 180, 12)
    inner = arc(0, 0, 0.33, 180, 0, 6)
    return outer + inner


def cross(w, t):
    h, s = w / 2, t / 2
    return [(-s, -h), (s, -h), (s, -s), (h, -s), (h, s), (s, s), (s, h), (-s, h), (-s, s), (-h, s), (-h, -s),
            (-s, -s)]


SHAPES = [
    ("cube_1", [(-0.5, -0.5), (0.5, -0.5), (0.5, 0.5), (-0.5, 0.5)]),
    ("cube_2", [(-0.5, -0.225), (0.5, -0.225), (0.5, 0.225), (-0.5, 0.225)]),
    ("triangle_1", regular(3, 0.52, 90)),
    ("round_1", circle(0.5)),
    ("semicircle_1", arc(0, 0, 0.5, 0, 180, 10)),
    ("polygon_1", regular(6, 0.7, 0)),
    ("triangle_2", [(-0.45, -0.45), (0.45, -0.45), (-0.45, 0.45)]),
    ("cross_1", cross(1.5, 0.5)),
    ("polygon_2", regular(5, 0.74, 90)),
    ("round_2", circle(0.6, 18)),
    ("semicircle_2", arch()),
    ("triangle_3", [(-0.7, -0.27), (0.7, -0.27), (0, 0.28)]),
    ("polygon_3", [(-0.5, -0.25), (0.5, -0.25), (0.3, 0.25), (-0.3, 0.25)]),
    ("semicircle_3", crescent()),
    ("yuan3", union_of_circles([(-0.3, 0, 0.22), (0, 0, 0.22), (0.3, 0, 0.22)], 12)),
]


def bbox(poly):
    xs = [p[0] for p in poly]
    ys = [p[1] for p in poly]
    return min(xs), min(ys), max(xs), max(ys)


# ---- materials ------------------------------------------------------------------

def mat_path(folder, name):
    return f"{RES}/Materials/{folder}/{name}.mat"


def colour_materials():
    for n, c in SEAT_COLOURS.items():
        cabin = {"shader": "Standard", "color": c, "floats": {"_Glossiness": 0.65},
                 "colors": {"_RimColor": "#FFFFFF40"}}
        if n in SEAT_PATTERNS:
            cabin["textures"] = {"_MainTex": f"{RES}/Textures/Seat/{SEAT_PATTERNS[n]}.png"}
        write(f"Materials/ColorMaterial/Cabines {n}.mat", cabin)
        brick = {"shader": "Standard", "color": c, "floats": {"_Glossiness": 0.45, "_BumpScale": 1.0},
                 "textures": {"_BumpMap": None}}
        if n in SEAT_PATTERNS:
            brick["textures"]["_MainTex"] = f"{RES}/Textures/Seat/{SEAT_PATTERNS[n]}.png"
        if n == -1:
            brick["colors"] = {"_EmissionColor": "#505050"}
        write(f"Materials/ColorMaterial/ColorMaterial {n}.mat", brick)
        # The glow behind a settled brick: additive, drawn at twice the tint.
        r, g, b = (int(c[i:i + 2], 16) for i in (1, 3, 5))
        tint = "#{:02X}{:02X}{:02X}80".format(r // 2, g // 2, b // 2)
        write(f"Materials/ColorMaterial/KuoSanColor {n}.mat",
              {"shader": "Particles", "blend": "Additive", "colors": {"_TintColor": tint}})


COMMON = {
    "Eye": {"shader": "Standard", "color": "#2B2340", "floats": {"_Glossiness": 0.9}},
    "EyeShine": {"shader": "Unlit", "color": "#FFFFFF"},
    "Cheek": {"shader": "Unlit", "blend": "Transparent", "color": "#FF9AA8B0"},
    "Rope": {"shader": "Standard", "color": "#7A5C45", "floats": {"_Glossiness": 0.2}},
    "Antenna": {"shader": "Standard", "color": "#4A3B6B", "floats": {"_Glossiness": 0.5}},
    "Hint": {"shader": "Unlit", "blend": "Transparent", "color": "#FFFFFF4D"},
}
EFFECT_MATS = {
    "Spark": {"shader": "Particles", "blend": "Additive", "colors": {"_TintColor": "#80807F80"}},
    "Smoke": {"shader": "Particles", "blend": "Transparent", "colors": {"_TintColor": "#6E6E78A0"}},
    "Puff": {"shader": "Particles", "blend": "Additive", "colors": {"_TintColor": "#807A6A70"}},
}
ARENAS = [
    # name, ground colour, rim colour, outline of the ground top (local), pillar width
    ("Task1", "#F4A98C", "#E0866A", "flat", 4.4),
    ("Task2", "#7FC4EE", "#5AA7D8", "flat", 4.0),
    ("Task3", "#8ED9AE", "#62BF8C", "lips", 4.2),
    ("Task4", "#B9A6EE", "#9683D8", "mound", 3.8),
]


def other_materials():
    for k, v in COMMON.items():
        write(f"Materials/Common/{k}.mat", v)
    for k, v in EFFECT_MATS.items():
        write(f"Materials/Effect/{k}.mat", v)
    for name, top, rim, _, _ in ARENAS:
        write(f"Materials/Scene/{name}Ground.mat", {"shader": "Standard", "color": top,
                                                     "floats": {"_Glossiness": 0.3}})
        write(f"Materials/Scene/{name}Pillar.mat", {"shader": "Standard", "color": rim,
                                                     "floats": {"_Glossiness": 0.2}})


# ---- object helpers ---------------------------------------------------------------

def obj(name, components=None, children=None, pos=None, rot=None, scale=None, layer=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if layer is not None:
        o["layer"] = layer
    t = {}
    if pos is not None:
        t["localPosition"] = [r4(v) for v in pos]
    if rot is not None:
        t["localRotation"] = [r4(v) for v in rot]
    if scale is not None:
        t["localScale"] = [r4(v) for v in scale]
    if t:
        o["transform"] = t
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def comp(type_, enabled=True, **fields):
    c = {"type": type_}
    if not enabled:
        c["enabled"] = False
    if fields:
        c["fields"] = fields
    return c


def mesh(name, primitive, material, pos=None, scale=None, rot=None, children=None):
    return obj(name, [comp("MeshFilter", primitive=primitive), comp("MeshRenderer", materials=[material])],
               children=children, pos=pos, scale=scale, rot=rot)


# ---- bricks -------------------------------------------------------------------------

def bricks():
    for key, outline in SHAPES:
        poly = centred_ccw(outline)
        x0, y0, x1, y1 = bbox(poly)
        glow = max(x1 - x0, y1 - y0) * 1.7
        doc = obj(key, layer="kuai", components=[
            comp("PolyObjectRes", anim="Glow"),
            # Kinematic until released, so a spawned brick never falls on its own.
            comp("Rigidbody2D", bodyType=1, mass=1.0, angularDrag=1.0),
            comp("PolygonCollider2D", points=pts(poly)),
        ], children=[
            obj("Shape", [comp("MeshFilter"),
                          comp("ExtrudedMesh", points=pts(poly), depth=0.8, bevel=0.06, bevelSegments=2),
                          comp("MeshRenderer", materials=[mat_path("ColorMaterial", "ColorMaterial 0")])]),
            obj("Glow", [comp("MeshFilter", primitive="Quad"),
                         comp("MeshRenderer", materials=[mat_path("ColorMaterial", "KuoSanColor 0")])],
                pos=[0, 0, 0.45], scale=[glow, glow, 1], active=False),
        ])
        write(f"Prefabs/Poly/{key}.prefab", doc)


# ---- competitors ----------------------------------------------------------------------

def face(bot):
    # The face looks along local -x: the hall and the seats turn the model by 270
    # degrees about y, which points local -x at the camera.
    eye = mat_path("Common", "Eye")
    shine = mat_path("Common", "EyeShine")
    parts = []
    for side, z in (("L", -0.17), ("R", 0.17)):
        parts.append(mesh(f"Eye{side}", "Sphere", eye, pos=[-0.42, 0.08, z], scale=[0.08, 0.16, 0.12], children=[
            mesh("Shine", "Sphere", shine, pos=[-0.35, 0.22, 0.1], scale=[0.4, 0.3, 0.35])]))
        if not bot:
            parts.append(mesh(f"Cheek{side}", "Sphere", mat_path("Common", "Cheek"), pos=[-0.4, -0.1, z * 1.6],
                              scale=[0.05, 0.08, 0.12]))
    if bot:
        parts.append(mesh("Antenna", "Cylinder", mat_path("Common", "Antenna"), pos=[0, 0.58, 0],
                          scale=[0.04, 0.1, 0.04], children=[
                              mesh("Tip", "Sphere", mat_path("Common", "Antenna"), pos=[0, 1.2, 0],
                                   scale=[2.6, 1.0, 2.6])]))
    return parts


def competitor(bot):
    name = "Bot" if bot else "Player"
    # Bots fly in to their seats from above the view; the player is placed by the match.
    body_at = [0, 12, 15] if bot else [0, 0, 0]
    rope_at = [body_at[0], body_at[1] - 0.55, body_at[2]]
    model_children = face(bot)
    if not bot:
        model_children.append(obj("PlayerPos", pos=[0, 0.42, 0]))
    body_children = [
        mesh("Seat", "Cylinder", mat_path("ColorMaterial", "Cabines 0"), pos=[0, -0.5, 0], scale=[0.7, 0.05, 0.7]),
        mesh("Model", "Sphere", mat_path("ColorMaterial", "Cabines 0"), children=model_children),
    ]
    if not bot:
        # Kept clear of the rope's top, so the two never touch.
        body_children.append(obj("MovingRange", [comp("BoxCollider", isTrigger=True, size=[0.9, 0.6, 0.9]),
                                                 comp("PlayerMovingRange")]))
    body = obj("Body", [
        comp("Rigidbody", isKinematic=True, useGravity=False, mass=2.0),
        comp("HingeJoint", connectedBody="Rope (1)", anchor=[0, -0.55, 0], axis=[0, 0, 1], useLimits=True,
             limits={"min": -35, "max": 35, "bounciness": 0}),
    ], children=body_children, pos=body_at)
    rope = obj("Rope (1)", [
        comp("Rigidbody", mass=0.4, drag=10, angularDrag=0.5),
        comp("CapsuleCollider", radius=0.05, height=1.25, direction=1, center=[0, -0.62, 0]),
    ], children=[
        # The throw point's first child is the brick in hand, so it holds nothing else.
        obj("Point", pos=[0, -1.25, 0]),
        obj("HintTarget", pos=[0, -1.25, 0]),
        mesh("Line", "Cylinder", mat_path("Common", "Rope"), pos=[0, -0.62, 0], scale=[0.05, 0.62, 0.05]),
    ], pos=rope_at)
    children = [body, rope]
    fields = {"bodyRig": "Body", "throwPoint": "Rope (1)/Point", "ropeRig": "Rope (1)",
              "meshRenderers": ["Body/Seat", "Body/Model"]}
    components = []
    if bot:
        components.append(comp("KovBot", **fields))
    else:
        fields["playerPos"] = "Body/Model/PlayerPos"
        components.append(comp("KovPlayer", **fields))
        components.append(comp("HintFollow", hint="Hint", tarPoint="Rope (1)/HintTarget"))
        components.append(comp("IdleSway", target="Body/Model", amplitude=0.06, period=1.6))
        children.append(obj("Hint", children=[
            mesh("Strip", "Quad", mat_path("Common", "Hint"), pos=[0, -3.6, 0.5], scale=[1, 6, 1])],
            pos=[0, -1.25, 0], active=False))
    write(f"Game/{name}.prefab", obj(name, components, children))


# ---- player skins -----------------------------------------------------------------------

SKINS = [
    # key, fruit colour, leaf colour, shape
    (1001, "#FF9F2E", "#4CC36A", "fruit"), (1002, "#4B5BD6", "#4CC36A", "berry"),
    (1003, "#9BDB3C", "#2F9E52", "fruit"), (1004, "#FFE23B", "#4CC36A", "lemon"),
    (1005, "#8E4FC9", "#4CC36A", "grapes"), (1006, "#E8304A", "#2F9E52", "cherry"),
    (1007, "#FFB3A0", "#4CC36A", "fruit"), (1008, "#8A5A3C", "#5B3A24", "fruit"),
    (1009, "#3DB35A", "#E8304A", "melon"), (1010, "#FFD23F", "#FFB000", "star"),
    (1011, "#FF6B5A", "#3FA9F5", "rainbow"), (1012, "#FFF1A8", "#E8D27A", "moon"),
    (1013, "#FFFFFF", "#DDEBFF", "cloud"), (1014, "#F2467E", "#6CCB4A", "dragon"),
]


def skins():
    for key, main, accent, kind in SKINS:
        m = f"Skin{key}"
        a = f"Skin{key}Accent"
        write(f"Materials/Skin/{m}.mat", {"shader": "Standard", "color": main, "floats": {"_Glossiness": 0.7}})
        write(f"Materials/Skin/{a}.mat", {"shader": "Standard", "color": accent, "floats": {"_Glossiness": 0.5}})
        mp, ap = mat_path("Skin", m), mat_path("Skin", a)
        parts = []
        if kind in ("fruit", "lemon", "berry", "melon", "dragon"):
            sx = {"lemon": [0.36, 0.26, 0.26], "berry": [0.26, 0.24, 0.26]}.get(kind, [0.3, 0.28, 0.3])
            parts.append(mesh("Fruit", "Sphere", mp, pos=[0, 0.1, 0], scale=sx))
            parts.append(mesh("Leaf", "Sphere", ap, pos=[0.08, 0.26, 0], scale=[0.18, 0.04, 0.1], rot=[0, 0, 25]))
            parts.append(mesh("Stem", "Cylinder", mat_path("Common", "Rope"), pos=[0, 0.26, 0],
                              scale=[0.025, 0.05, 0.025]))
        elif kind == "grapes":
            for i, (x, y) in enumerate([(-0.08, 0.08), (0.08, 0.08), (0, 0.2), (-0.16, 0.2), (0.16, 0.2)]):
                parts.append(mesh(f"Grape{i}", "Sphere", mp, pos=[x, y, 0], scale=[0.13, 0.13, 0.13]))
            parts.append(mesh("Leaf", "Sphere", ap, pos=[0, 0.3, 0], scale=[0.2, 0.04, 0.12]))
        elif kind == "cherry":
            for i, x in enumerate((-0.09, 0.09)):
                parts.append(mesh(f"Cherry{i}", "Sphere", mp, pos=[x, 0.08, 0], scale=[0.14, 0.14, 0.14]))
            parts.append(mesh("Stem", "Cylinder", ap, pos=[0, 0.2, 0], scale=[0.02, 0.1, 0.02]))
        elif kind == "star":
            for i in range(5):
                a_ = i * 72
                parts.append(mesh(f"Ray{i}", "Capsule", mp, pos=[0, 0.16, 0], rot=[a_, 0, 0],
                                  scale=[0.08, 0.16, 0.08]))
            parts.append(mesh("Core", "Sphere", ap, pos=[0, 0.16, 0], scale=[0.12, 0.12, 0.12]))
        elif kind == "rainbow":
            for i, c in enumerate(["#FF6B5A", "#FFC531", "#4CC36A", "#3FA9F5"]):
                write(f"Materials/Skin/Skin{key}Band{i}.mat", {"shader": "Standard", "color": c})
                parts.append(mesh(f"Band{i}", "Capsule", mat_path("Skin", f"Skin{key}Band{i}"),
                                  pos=[0, 0.06 + 0.05 * i, 0], rot=[90, 0, 0], scale=[0.06, 0.3 - 0.05 * i, 0.06]))
        elif kind == "moon":
            parts.append(mesh("Moon", "Sphere", mp, pos=[0, 0.16, 0], scale=[0.1, 0.3, 0.3]))
            parts.append(mesh("Glow", "Sphere", ap, pos=[0, 0.16, 0.1], scale=[0.08, 0.12, 0.12]))
        elif kind == "cloud":
            for i, (x, y, s) in enumerate([(-0.12, 0.08, 0.18), (0.12, 0.08, 0.18), (0, 0.16, 0.22)]):
                parts.append(mesh(f"Puff{i}", "Sphere", mp, pos=[0, y, x], scale=[s, s, s]))
        write(f"Prefabs/Skin/Player{key}.prefab", obj(f"Player{key}", children=parts))


# ---- effects ------------------------------------------------------------------------------

def effect(name, material, **ps):
    fields = {"loop": False, "playOnAwake": True, "simulationSpace": 1, "materials": [mat_path("Effect", material)]}
    fields.update(ps)
    write(f"Effect/{name}.prefab", obj(name, [comp("ParsystemRes"), comp("ParticleSystem", **fields)]))


def effects():
    fade = {"enabled": True, "color": {"keys": [{"time": 0, "color": "#FFFFFFFF"}, {"time": 1, "color": "#FFFFFF00"}]}}
    def line(a, b):
        k = b - a
        return {"keys": [{"time": 0, "value": a, "inTangent": k, "outTangent": k},
                         {"time": 1, "value": b, "inTangent": k, "outTangent": k}]}
    shrink = {"enabled": True, "size": line(1, 0.2)}
    grow = {"enabled": True, "size": line(0.6, 1.6)}
    effect("drop", "Spark", duration=0.4, startLifetime=[0.25, 0.45], startSpeed=[1.2, 2.0],
           startSize=[0.08, 0.16], maxParticles=16, emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 8}]},
           shape={"shapeType": 3, "radius": 0.3, "radiusThickness": 0}, colorOverLifetime=fade,
           sizeOverLifetime=shrink)
    effect("peng", "Puff", duration=0.3, startLifetime=[0.2, 0.35], startSpeed=[1.5, 2.5],
           startSize=[0.1, 0.2], maxParticles=8, emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 5}]},
           shape={"shapeType": 0, "radius": 0.05}, colorOverLifetime=fade, sizeOverLifetime=shrink,
           startColor="#FFF4D6")
    effect("Fx-YanWu", "Smoke", duration=0.8, startLifetime=[0.6, 1.0], startSpeed=[0.4, 1.2],
           startSize=[0.35, 0.7], maxParticles=30, gravityModifier=-0.05, drag=1.5,
           emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 12}]},
           shape={"shapeType": 0, "radius": 0.4}, colorOverLifetime=fade, sizeOverLifetime=grow,
           startRotation=[0, 360])
    effect("Eff_mesh_BianSe", "Spark", duration=0.5, startLifetime=[0.3, 0.55], startSpeed=[1.5, 3.0],
           startSize=[0.1, 0.2], maxParticles=16, emission={"rateOverTime": 0, "bursts": [{"time": 0, "count": 10}]},
           shape={"shapeType": 0, "radius": 0.3}, colorOverLifetime=fade, sizeOverLifetime=shrink,
           startColorChoices=[SEAT_COLOURS[i] for i in range(4)] + ["#FFFFFF"])


# ---- arenas ---------------------------------------------------------------------------------

def ground_outline(kind, width):
    h = width / 2
    base = -0.7
    if kind == "flat":
        return [(-h, base), (h, base), (h, 0), (-h, 0)]
    if kind == "lips":
        # Low lips at both ends catch a brick that slides, but not one that tips.
        return [(-h, base), (h, base), (h, 0.18), (h - 0.18, 0.18), (h - 0.25, 0), (-h + 0.25, 0),
                (-h + 0.18, 0.18), (-h, 0.18)]
    # A gentle mound: bricks near the edges lean outwards.
    top = [(x, 0.12 * math.cos(math.pi * x / width)) for x in [h - width * i / 8 for i in range(9)]]
    return [(-h, base), (h, base)] + top


def arenas():
    for name, _, _, kind, width in ARENAS:
        h = width / 2
        outline = ground_outline(kind, width)
        ground = obj("Ground", [comp("PolygonCollider2D", points=pts(outline),
                                     sharedMaterial={"friction": 0.6, "bounciness": 0})], children=[
            obj("Mesh", [comp("MeshFilter"), comp("ExtrudedMesh", points=pts(outline), depth=1.6, bevel=0.08),
                         comp("MeshRenderer", materials=[mat_path("Scene", f"{name}Ground")])]),
            mesh("Pillar", "Cube", mat_path("Scene", f"{name}Pillar"), pos=[0, -3.0, 0.2],
                 scale=[width * 0.45, 4.6, 1.2]),
        ])
        children = [ground]
        # The edges of the pile: what goes past them falls out of the match.
        for side, x in (("Left", -h), ("Right", h)):
            children.append(obj(f"Boundary{side}", [comp("LineRenderer", useWorldSpace=False, startWidth=0.05,
                                                         endWidth=0.05, startColor=RED, endColor="#FF3B4E00",
                                                         positions=[[x, 0.05, -0.85], [x, -5, -0.85]])]))
        # Where the player may aim: touching a marker warns and shows its line.
        for side, x in (("Left", -2.7), ("Right", 2.7)):
            children.append(obj(f"Range{side}", [
                # Thin in depth, so it never overlaps the ray plane in front of it.
                comp("BoxCollider", isTrigger=True, size=[0.2, 80, 1.0], center=[0, 40, 0]),
                comp("LineRenderer", enabled=False, useWorldSpace=True, startWidth=0.06, endWidth=0.06,
                     startColor=RED, endColor=RED, positions=[[x, 40, 0], [x, 0, 0]]),
            ], pos=[x, 0, 0], layer="movingRang"))
        # What the finger's ray lands on in delete mode: just in front of the
        # bricks, clear of the ropes and the player's range trigger (a plain
        # static collider: nothing ever touches it, so nothing is tested against it).
        children.append(obj("RayPlane", [comp("BoxCollider", size=[40, 100, 0.1])],
                            pos=[0, 30, -0.6], layer="3DRay"))
        write(f"Scene/{name}.prefab", obj(name, children=children))


def main():
    colour_materials()
    other_materials()
    bricks()
    competitor(False)
    competitor(True)
    skins()
    effects()
    arenas()


if __name__ == "__main__":
    main()
