#!/usr/bin/env python3
"""Writes the game's low-poly models as glTF 2.0 binaries (.glb) into content/models/.

    python3 content/tools/make_models.py          # rewrites every model it makes

Every model here is flat-shaded boxes, prisms and cones with per-vertex colours and one white
material, so a scene tints it with its renderer's colour. Shapes are written in the game's own
frame (+X right, +Y up, +Z forward, metres) and converted to glTF's on output (glTF's +X is the
model's left), so a model faces +Z in both.

Replacing a model by an artist's: export from Blender as glTF 2.0 (.glb, +Y up, the model's
nose along Blender's -Y so it faces glTF's +Z, apply transforms) to the same file name under
content/models/; vertex colours, materials with a base colour, a base-colour texture (PNG, next
to the .gltf or packed in the .glb) and the node tree are read. Then remove its entry from
MODELS below (or keep this script from overwriting it with --skip NAME). Propellers are
separate files so the game can spin them; the plane prefabs place them at the nose.
"""
import json
import math
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "models")


def hexc(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255.0, int(s[2:4], 16) / 255.0, int(s[4:6], 16) / 255.0, a)


class Builder:
    """Triangles with one colour a face, in the game's frame."""

    def __init__(self):
        self.pos, self.nrm, self.col, self.idx = [], [], [], []

    def tri(self, a, b, c, color):
        ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
        vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
        n = (uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx)
        ln = math.sqrt(n[0] ** 2 + n[1] ** 2 + n[2] ** 2) or 1.0
        n = (n[0] / ln, n[1] / ln, n[2] / ln)
        base = len(self.pos)
        for p in (a, b, c):
            self.pos.append(tuple(p))
            self.nrm.append(n)
            self.col.append(color)
        self.idx += [base, base + 1, base + 2]

    def quad(self, a, b, c, d, color):
        self.tri(a, b, c, color)
        self.tri(a, c, d, color)

    def poly(self, pts, color, centre=None):
        """A convex outline, fanned (corners clockwise seen from outside)."""
        for i in range(1, len(pts) - 1):
            self.tri(pts[0], pts[i], pts[i + 1], color)

    def box(self, c, s, color, top=None, taper=(1.0, 1.0), bottom=None):
        """Centre c, size s; taper scales the front (+Z) face in x and y."""
        x, y, z = s[0] / 2, s[1] / 2, s[2] / 2
        fx, fy = taper
        P = lambda px, py, pz: (c[0] + px, c[1] + py, c[2] + pz)
        v = {
            "lbb": P(-x, -y, -z), "rbb": P(x, -y, -z), "rtb": P(x, y, -z), "ltb": P(-x, y, -z),
            "lbf": P(-x * fx, -y * fy, z), "rbf": P(x * fx, -y * fy, z), "rtf": P(x * fx, y * fy, z), "ltf": P(-x * fx, y * fy, z),
        }
        self.outward([v["lbb"], v["ltb"], v["rtb"], v["rbb"]], color, (0, 0, -1))  # back
        self.outward([v["lbf"], v["rbf"], v["rtf"], v["ltf"]], color, (0, 0, 1))  # front
        self.outward([v["ltb"], v["ltf"], v["rtf"], v["rtb"]], top or color, (0, 1, 0))
        self.outward([v["lbb"], v["rbb"], v["rbf"], v["lbf"]], bottom or color, (0, -1, 0))
        self.outward([v["lbb"], v["lbf"], v["ltf"], v["ltb"]], color, (-1, 0, 0))
        self.outward([v["rbb"], v["rtb"], v["rtf"], v["rbf"]], color, (1, 0, 0))

    def outward(self, pts, color, hint):
        """A convex face wound so its normal points along `hint`."""
        a, b, c = pts[0], pts[1], pts[2]
        u = [b[i] - a[i] for i in range(3)]
        w = [c[i] - a[i] for i in range(3)]
        n = (u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0])
        if n[0] * hint[0] + n[1] * hint[1] + n[2] * hint[2] < 0:
            pts = list(reversed(pts))
        self.poly(pts, color)

    def prism(self, c, r, h, color, sides=8, axis="y", cap=None, r2=None, offset=0.0):
        """Along an axis: radius r at the low end, r2 at the high end (a cone when 0)."""
        r2 = r if r2 is None else r2

        def at(rad, ang, t):
            a = math.cos(ang) * rad
            b = math.sin(ang) * rad
            if axis == "y":
                return (c[0] + a, c[1] + t, c[2] + b)
            if axis == "z":
                return (c[0] + a, c[1] + b, c[2] + t)
            return (c[0] + t, c[1] + a, c[2] + b)

        hint = {"y": (0, 1, 0), "z": (0, 0, 1), "x": (1, 0, 0)}[axis]
        lo, hi = -h / 2, h / 2
        for i in range(sides):
            a0 = 2 * math.pi * i / sides + offset
            a1 = 2 * math.pi * (i + 1) / sides + offset
            mid = (a0 + a1) / 2
            out = at(1.0, mid, 0.0)
            o = (out[0] - c[0], out[1] - c[1], out[2] - c[2])
            if r2 > 0:
                self.outward([at(r, a0, lo), at(r, a1, lo), at(r2, a1, hi), at(r2, a0, hi)], color, o)
            else:
                self.outward([at(r, a0, lo), at(r, a1, lo), at(0, 0, hi)], color, (o[0] + hint[0] * 0.3, o[1] + hint[1] * 0.3, o[2] + hint[2] * 0.3))
        capc = cap or color
        self.outward([at(r, 2 * math.pi * i / sides + offset, lo) for i in range(sides)], capc, tuple(-k for k in hint))
        if r2 > 0:
            self.outward([at(r2, 2 * math.pi * i / sides + offset, hi) for i in range(sides)], capc, hint)

    def wing(self, root, span, chord, tip_chord, thick, color, sweep=0.0, dihedral=0.0, side=1, under=None):
        """A tapered slab from root (x, y, z of the root's centre) out along ±X."""
        x0, y0, z0 = root
        x1 = x0 + side * span
        y1 = y0 + dihedral
        zt = z0 - sweep
        t = thick / 2
        rl, rt_ = z0 + chord / 2, z0 - chord / 2
        tl, tt = zt + tip_chord / 2, zt - tip_chord / 2
        pts_top = [(x0, y0 + t, rt_), (x0, y0 + t, rl), (x1, y1 + t * 0.6, tl), (x1, y1 + t * 0.6, tt)]
        pts_bot = [(x0, y0 - t, rt_), (x0, y0 - t, rl), (x1, y1 - t * 0.6, tl), (x1, y1 - t * 0.6, tt)]
        self.outward(pts_top, color, (0, 1, 0))
        self.outward(pts_bot, under or color, (0, -1, 0))
        self.outward([pts_top[1], pts_bot[1], pts_bot[2], pts_top[2]], color, (0, 0, 1))  # leading edge
        self.outward([pts_top[0], pts_top[3], pts_bot[3], pts_bot[0]], color, (0, 0, -1))  # trailing edge
        self.outward([pts_top[2], pts_bot[2], pts_bot[3], pts_top[3]], color, (side, 0, 0))  # tip

    def both_wings(self, root_x, y, z, span, chord, tip_chord, thick, color, **kw):
        self.wing((root_x, y, z), span, chord, tip_chord, thick, color, side=1, **kw)
        self.wing((-root_x, y, z), span, chord, tip_chord, thick, color, side=-1, **kw)


# ---------------------------------------------------------------- glTF output


def write_glb(path, nodes):
    """nodes: list of (name, builder or None, translation, children indexes)."""
    bin_ = bytearray()
    views, accessors, meshes, gl_nodes = [], [], [], []

    def add_view(data, target):
        while len(bin_) % 4:
            bin_.append(0)
        off = len(bin_)
        bin_.extend(data)
        views.append({"buffer": 0, "byteOffset": off, "byteLength": len(data), "target": target})
        return len(views) - 1

    for name, b, t, children in nodes:
        node = {"name": name}
        if t and any(t):
            node["translation"] = [-t[0], t[1], t[2]]
        if children:
            node["children"] = children
        if b is not None and b.pos:
            # Game frame to glTF: mirror X and reverse each triangle's corners.
            pos = [(-p[0], p[1], p[2]) for p in b.pos]
            nrm = [(-n[0], n[1], n[2]) for n in b.nrm]
            idx = []
            for i in range(0, len(b.idx), 3):
                idx += [b.idx[i], b.idx[i + 2], b.idx[i + 1]]
            pv = add_view(b"".join(struct.pack("<3f", *p) for p in pos), 34962)
            nv = add_view(b"".join(struct.pack("<3f", *n) for n in nrm), 34962)
            cv = add_view(b"".join(struct.pack("<4B", *[max(0, min(255, round(c * 255))) for c in col]) for col in b.col), 34962)
            big = len(pos) > 65535
            iv = add_view(b"".join(struct.pack("<I" if big else "<H", i) for i in idx), 34963)
            lo = [min(p[k] for p in pos) for k in range(3)]
            hi = [max(p[k] for p in pos) for k in range(3)]
            a0 = len(accessors)
            accessors += [
                {"bufferView": pv, "componentType": 5126, "count": len(pos), "type": "VEC3", "min": lo, "max": hi},
                {"bufferView": nv, "componentType": 5126, "count": len(pos), "type": "VEC3"},
                {"bufferView": cv, "componentType": 5121, "normalized": True, "count": len(pos), "type": "VEC4"},
                {"bufferView": iv, "componentType": 5125 if big else 5123, "count": len(idx), "type": "SCALAR"},
            ]
            meshes.append({"name": name, "primitives": [{"attributes": {"POSITION": a0, "NORMAL": a0 + 1, "COLOR_0": a0 + 2},
                                                         "indices": a0 + 3, "material": 0}]})
            node["mesh"] = len(meshes) - 1
        gl_nodes.append(node)
    while len(bin_) % 4:
        bin_.append(0)
    children = {c for n in nodes for c in (n[3] or [])}
    doc = {
        "asset": {"version": "2.0", "generator": "Airborne make_models.py"},
        "scene": 0,
        "scenes": [{"nodes": [i for i in range(len(nodes)) if i not in children]}],
        "nodes": gl_nodes,
        "meshes": meshes,
        "materials": [{"name": "Paint", "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.0, "roughnessFactor": 0.9}}],
        "buffers": [{"byteLength": len(bin_)}],
        "bufferViews": views,
        "accessors": accessors,
    }
    js = json.dumps(doc, separators=(",", ":")).encode()
    while len(js) % 4:
        js += b" "
    out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(js) + 8 + len(bin_))
    out += struct.pack("<II", len(js), 0x4E4F534A) + js
    out += struct.pack("<II", len(bin_), 0x004E4942) + bytes(bin_)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(out)


def single(name, b):
    return [(name, b, None, None)]


# ---------------------------------------------------------------- planes
# Every plane: nose at +Z about 2.3 m ahead, span about 7 m, wheels touching y = -0.6 (the
# plane's collider bottom is at -0.5). "prop" in PLANES tells the prefab where the spinner sits.

BLACK = hexc("#202225")
TYRE = hexc("#2a2a2e")
GLASS = hexc("#8fc8ee")
METAL = hexc("#b8bcc4")


def gear(b, x, z, strut=0.55, r=0.28):
    for sx in (x, -x):
        b.box((sx, -0.35, z), (0.08, strut, 0.08), METAL)
        b.prism((sx, -0.6 + r, z), r, 0.16, TYRE, sides=8, axis="x", cap=METAL)


def tail_wheel(b, z):
    b.prism((0, -0.3, z), 0.13, 0.1, TYRE, sides=6, axis="x")


def plane_cub():
    y, w, d = hexc("#f4c430"), hexc("#ffffff"), hexc("#1d3557")
    b = Builder()
    b.box((0, 0.05, 0.3), (1.0, 1.1, 2.6), y, taper=(0.85, 0.8))
    b.box((0, 0.0, 1.85), (0.85, 0.85, 0.5), d)  # cowling
    b.box((0, 0.05, -1.9), (0.7, 0.75, 2.0), y, taper=(1.35, 1.4), top=y)
    b.box((0, 0.62, 0.55), (0.9, 0.35, 1.1), GLASS, taper=(0.95, 0.6))
    b.both_wings(0.45, 0.72, 0.45, 3.2, 1.5, 1.2, 0.14, y, dihedral=0.08)
    b.box((0, 0.72, 0.45), (0.9, 0.14, 1.5), y)
    for sx in (1.0, -1.0):  # struts
        b.box((sx, 0.25, 0.5), (0.06, 0.9, 0.06), d)
    b.both_wings(0.2, 0.15, -2.75, 1.3, 0.8, 0.55, 0.08, y)
    b.box((0, 0.7, -2.7), (0.08, 1.05, 0.9), y, taper=(1, 0.6))
    b.box((0, 0.05, -0.6), (1.02, 0.12, 2.0), d)  # stripe
    gear(b, 0.75, 1.0)
    tail_wheel(b, -2.8)
    return b


def plane_racer():
    r, w = hexc("#d62828"), hexc("#f1faee")
    b = Builder()
    b.box((0, 0, 0.4), (0.95, 0.9, 2.8), r, taper=(0.7, 0.7))
    b.prism((0, 0, 2.05), 0.34, 0.5, w, sides=10, axis="z", r2=0.0)  # spinner
    b.box((0, 0, -1.8), (0.8, 0.75, 1.8), r, taper=(1.5, 1.5))
    b.box((0, 0.5, -0.1), (0.6, 0.4, 1.2), GLASS, taper=(0.7, 0.5))
    b.both_wings(0.45, -0.25, 0.3, 3.0, 1.6, 0.9, 0.16, r, sweep=0.25, dihedral=0.25, under=w)
    b.box((0, -0.25, 0.3), (0.9, 0.16, 1.6), r)
    b.both_wings(0.2, 0.05, -2.6, 1.2, 0.8, 0.5, 0.08, w)
    b.box((0, 0.55, -2.55), (0.08, 0.9, 0.9), r, taper=(1, 0.5))
    b.box((0, 0.46, 0.9), (0.97, 0.08, 1.6), w)
    gear(b, 1.0, 0.7, strut=0.4, r=0.24)
    tail_wheel(b, -2.6)
    return b


def plane_biplane():
    bl, w, y = hexc("#2b59c3"), hexc("#f5f5f0"), hexc("#ffc857")
    b = Builder()
    b.box((0, 0, 0.2), (0.9, 1.0, 2.8), bl, taper=(0.9, 0.9))
    b.prism((0, 0, 1.75), 0.46, 0.35, w, sides=8, axis="z")
    b.box((0, 0.05, -2.0), (0.6, 0.7, 2.0), bl, taper=(1.4, 1.3))
    b.box((0, 0.55, -0.2), (0.5, 0.25, 0.5), GLASS)
    b.both_wings(0.0, 1.0, 0.5, 3.4, 1.2, 1.1, 0.1, w)
    b.both_wings(0.45, -0.35, 0.35, 3.0, 1.1, 1.0, 0.1, w)
    for sx in (2.2, -2.2, 0.8, -0.8):
        b.box((sx, 0.32, 0.45), (0.06, 1.3, 0.06), y)
    b.both_wings(0.2, 0.1, -2.75, 1.2, 0.7, 0.5, 0.07, w)
    b.box((0, 0.6, -2.75), (0.07, 1.0, 0.8), bl, taper=(1, 0.6))
    gear(b, 0.7, 0.9, strut=0.5)
    tail_wheel(b, -2.8)
    return b


def plane_bush():
    o, g = hexc("#f77f00"), hexc("#3a3a3a")
    b = Builder()
    b.box((0, 0.1, 0.3), (1.1, 1.2, 2.6), o, taper=(0.85, 0.8))
    b.box((0, 0.05, 1.85), (0.9, 0.9, 0.5), g)
    b.box((0, 0.1, -1.9), (0.75, 0.8, 2.1), o, taper=(1.3, 1.4))
    b.box((0, 0.7, 0.6), (1.0, 0.3, 1.0), GLASS, taper=(0.95, 0.6))
    b.both_wings(0.5, 0.8, 0.45, 3.3, 1.7, 1.6, 0.15, o)
    b.box((0, 0.8, 0.45), (1.0, 0.15, 1.7), o)
    for sx in (1.1, -1.1):
        b.box((sx, 0.3, 0.5), (0.07, 1.0, 0.07), g)
    b.both_wings(0.2, 0.2, -2.8, 1.4, 0.9, 0.6, 0.08, o)
    b.box((0, 0.8, -2.7), (0.08, 1.2, 1.0), o, taper=(1, 0.6))
    for sx in (0.85, -0.85):  # tundra tyres
        b.box((sx, -0.3, 1.0), (0.08, 0.5, 0.08), METAL)
        b.prism((sx, -0.6 + 0.36, 1.0), 0.36, 0.3, TYRE, sides=10, axis="x", cap=g)
    tail_wheel(b, -2.9)
    return b


def plane_twin():
    w, bl = hexc("#eef2f7"), hexc("#0077b6")
    b = Builder()
    b.prism((0, 0.1, 0.3), 0.6, 4.2, w, sides=8, axis="z", offset=math.pi / 8)
    b.prism((0, 0.1, 2.7), 0.6, 0.8, w, sides=8, axis="z", r2=0.15, offset=math.pi / 8)
    b.prism((0, 0.2, -2.3), 0.6, 1.4, w, sides=8, axis="z", r2=0.2, offset=math.pi / 8)
    b.box((0, 0.55, 1.5), (0.8, 0.3, 0.7), GLASS, taper=(0.8, 0.4))
    b.both_wings(0.5, -0.15, 0.4, 3.2, 1.5, 0.9, 0.16, w, dihedral=0.15)
    b.box((0, -0.15, 0.4), (1.0, 0.16, 1.5), w)
    for sx in (1.6, -1.6):  # engine nacelles
        b.prism((sx, -0.1, 0.8), 0.32, 1.9, bl, sides=8, axis="z", offset=math.pi / 8)
    b.both_wings(0.2, 0.9, -2.8, 1.3, 0.8, 0.5, 0.08, w)
    b.box((0, 0.55, -2.7), (0.08, 1.2, 1.0), bl, taper=(1, 0.5))
    b.box((0, 0.1, 0.3), (1.22, 0.14, 4.0), bl)
    gear(b, 1.6, 0.9, strut=0.35, r=0.24)
    b.box((0, -0.42, 1.9), (0.07, 0.3, 0.07), METAL)
    b.prism((0, -0.44, 1.9), 0.16, 0.1, TYRE, sides=6, axis="x")
    return b


def plane_jet():
    g, d, red = hexc("#8d99ae"), hexc("#2b2d42"), hexc("#ef233c")
    b = Builder()
    b.prism((0, 0.05, 0.0), 0.55, 4.0, g, sides=8, axis="z", offset=math.pi / 8)
    b.prism((0, 0.05, 2.6), 0.55, 1.2, g, sides=8, axis="z", r2=0.0, offset=math.pi / 8)
    b.prism((0, 0.05, -2.2), 0.5, 0.4, d, sides=8, axis="z", r2=0.42, offset=math.pi / 8)  # nozzle
    b.box((0, 0.5, 1.3), (0.55, 0.4, 1.5), GLASS, taper=(0.6, 0.3))
    for sx in (0.62, -0.62):  # intakes
        b.box((sx, -0.05, 0.9), (0.35, 0.55, 1.2), d)
    b.wing((0.4, -0.05, -0.2), 3.0, 2.8, 0.5, 0.12, g, sweep=1.6, side=1)
    b.wing((-0.4, -0.05, -0.2), 3.0, 2.8, 0.5, 0.12, g, sweep=1.6, side=-1)
    b.both_wings(0.3, 0.05, -2.0, 1.5, 1.1, 0.4, 0.08, g, sweep=0.7)
    b.box((0, 0.85, -1.7), (0.09, 1.4, 1.5), g, taper=(1, 0.4))
    b.box((0, 1.35, -1.95), (0.1, 0.2, 0.6), red)
    gear(b, 1.0, -0.3, strut=0.35, r=0.22)
    b.box((0, -0.42, 1.9), (0.07, 0.35, 0.07), METAL)
    b.prism((0, -0.45, 1.9), 0.15, 0.1, TYRE, sides=6, axis="x")
    return b


def plane_stunt():
    p, y = hexc("#7b2cbf"), hexc("#ffd60a")
    b = Builder()
    b.box((0, 0, 0.4), (0.9, 0.9, 2.6), p, taper=(0.75, 0.75))
    b.prism((0, 0, 1.9), 0.34, 0.45, y, sides=8, axis="z", r2=0.0)
    b.box((0, 0, -1.7), (0.7, 0.7, 2.0), p, taper=(1.5, 1.5))
    b.box((0, 0.48, -0.1), (0.55, 0.35, 0.9), GLASS, taper=(0.7, 0.4))
    b.both_wings(0.45, -0.2, 0.3, 3.0, 1.6, 1.3, 0.18, y, under=p)
    b.box((0, -0.2, 0.3), (0.9, 0.18, 1.6), y)
    for i in range(3):  # sunburst stripes on the wings
        for side in (1, -1):
            b.box((side * (1.2 + i * 0.9), -0.1, 0.3), (0.35, 0.02, 1.62), p)
    b.both_wings(0.2, 0.05, -2.55, 1.3, 0.9, 0.8, 0.08, y)
    b.box((0, 0.6, -2.55), (0.08, 1.1, 1.0), p, taper=(1, 0.7))
    gear(b, 0.9, 0.8, strut=0.45, r=0.24)
    tail_wheel(b, -2.6)
    return b


def plane_warbird():
    o, k, w = hexc("#556b2f"), hexc("#e9e4d4"), hexc("#ffffff")
    b = Builder()
    b.prism((0, 0, 0.3), 0.55, 3.6, o, sides=10, axis="z")
    b.prism((0, 0, 2.3), 0.55, 0.5, hexc("#3b3b3b"), sides=10, axis="z", r2=0.45)
    b.prism((0, 0.1, -2.3), 0.5, 1.4, o, sides=10, axis="z", r2=0.15)
    b.box((0, 0.55, -0.2), (0.5, 0.4, 1.2), GLASS, taper=(0.7, 0.5))
    b.both_wings(0.45, -0.25, 0.5, 3.3, 1.9, 0.9, 0.18, o, dihedral=0.3, under=k)
    b.box((0, -0.25, 0.5), (0.9, 0.18, 1.9), o)
    for side in (1, -1):  # roundels
        b.prism((side * 2.5, -0.12, 0.4), 0.36, 0.04, w, sides=10, axis="y")
        b.prism((side * 2.5, -0.1, 0.4), 0.2, 0.05, hexc("#1d3557"), sides=10, axis="y")
    b.both_wings(0.2, 0.15, -2.6, 1.3, 0.9, 0.5, 0.08, o)
    b.box((0, 0.65, -2.55), (0.08, 1.1, 1.0), o, taper=(1, 0.5))
    b.box((0, 0, 2.05), (1.12, 0.25, 0.08), hexc("#f1c40f"))  # yellow nose band
    gear(b, 1.2, 0.9, strut=0.45, r=0.26)
    tail_wheel(b, -2.7)
    return b


def propeller(blades, radius=1.0, color=BLACK, tip=hexc("#f4d35e")):
    """Turns about +Z; its centre at the origin."""
    b = Builder()
    b.prism((0, 0, 0), 0.14, 0.3, hexc("#d9d9d9"), sides=8, axis="z", r2=0.02)
    for i in range(blades):
        a = 2 * math.pi * i / blades
        ca, sa = math.cos(a), math.sin(a)

        def rot(x, y, z):
            return (x * ca - y * sa, x * sa + y * ca, z)

        for (r0, r1, col) in ((0.1, radius * 0.82, color), (radius * 0.82, radius, tip)):
            pts = [rot(r0, -0.09, 0), rot(r1, -0.07, 0.02), rot(r1, 0.07, -0.02), rot(r0, 0.09, 0)]
            b.outward([(p[0], p[1], p[2] + 0.03) for p in pts], col, (0, 0, 1))
            b.outward([(p[0], p[1], p[2] - 0.03) for p in pts], col, (0, 0, -1))
    return b


# name, builder, propeller file or None, propeller position
PLANES = [
    ("Cub", plane_cub, "Prop2", (0, 0.0, 2.15)),
    ("Racer", plane_racer, "Prop3", (0, 0.0, 2.2)),
    ("Biplane", plane_biplane, "Prop2", (0, 0.0, 1.95)),
    ("Bush", plane_bush, "Prop3", (0, 0.05, 2.15)),
    ("Twin", plane_twin, "Prop3Small", [(1.6, -0.1, 1.8), (-1.6, -0.1, 1.8)]),
    ("Jet", plane_jet, None, None),
    ("Stunt", plane_stunt, "Prop2", (0, 0.0, 2.15)),
    ("Warbird", plane_warbird, "Prop3", (0, 0.0, 2.6)),
]


# ---------------------------------------------------------------- scenery


def tree_pine():
    b = Builder()
    b.prism((0, 1.0, 0), 0.35, 2.0, hexc("#6b4423"), sides=6)
    g1, g2 = hexc("#2d6a4f"), hexc("#40916c")
    b.prism((0, 3.5, 0), 2.6, 3.2, g1, sides=7, r2=0.0)
    b.prism((0, 5.4, 0), 2.0, 2.8, g2, sides=7, r2=0.0, offset=0.4)
    b.prism((0, 7.1, 0), 1.3, 2.2, g1, sides=7, r2=0.0, offset=0.9)
    return b


def tree_round():
    b = Builder()
    b.prism((0, 1.3, 0), 0.4, 2.6, hexc("#7f5539"), sides=6)
    g = hexc("#52b788")
    # A faceted crown: an octahedron stretched a little.
    top, bot = (0, 6.6, 0), (0, 2.2, 0)
    ring = [(math.cos(a) * 2.6, 4.4, math.sin(a) * 2.6) for a in [i * math.pi / 3 for i in range(6)]]
    for i in range(6):
        a, c = ring[i], ring[(i + 1) % 6]
        shade = g if i % 2 else hexc("#74c69d")
        b.outward([a, c, top], shade, ((a[0] + c[0]) / 2, 1, (a[2] + c[2]) / 2))
        b.outward([a, bot, c], hexc("#40916c"), ((a[0] + c[0]) / 2, -1, (a[2] + c[2]) / 2))
    return b


def house(wall, roof):
    b = Builder()
    b.box((0, 2.0, 0), (8, 4, 6), hexc(wall))
    # A gable roof along X.
    r = hexc(roof)
    b.outward([(-4.4, 4, -3.4), (4.4, 4, -3.4), (4.4, 6.6, 0), (-4.4, 6.6, 0)], r, (0, 1, -1))
    b.outward([(-4.4, 4, 3.4), (-4.4, 6.6, 0), (4.4, 6.6, 0), (4.4, 4, 3.4)], r, (0, 1, 1))
    b.outward([(-4.4, 4, -3.4), (-4.4, 4, 3.4), (4.4, 4, 3.4), (4.4, 4, -3.4)], r, (0, -1, 0))
    w = hexc(wall)
    b.outward([(-4, 4, -3), (-4, 6.4, 0), (-4, 4, 3)], w, (-1, 0, 0))
    b.outward([(4, 4, -3), (4, 4, 3), (4, 6.4, 0)], w, (1, 0, 0))
    b.box((0, 1.1, 3.02), (1.2, 2.2, 0.1), hexc("#6f4518"))  # door
    for x in (-2.6, 2.6):
        b.box((x, 2.4, 3.02), (1.2, 1.0, 0.1), GLASS)
        b.box((x, 2.4, -3.02), (1.2, 1.0, 0.1), GLASS)
    b.box((2.2, 6.2, -1.2), (0.7, 1.6, 0.7), hexc("#8d5b4c"))  # chimney
    return b


def hangar():
    b = Builder()
    body = hexc("#9aa5b1")
    # A curved roof of flat strips over a 40 x 16 x 30 hall (x by y by z), doors facing +Z.
    steps = 8
    w, d, h0, h1 = 20.0, 15.0, 8.0, 16.0
    prev = None
    for i in range(steps + 1):
        a = math.pi * i / steps
        x = -math.cos(a) * w
        y = h0 + math.sin(a) * (h1 - h0)
        if prev:
            shade = body if i % 2 else hexc("#8795a3")
            b.outward([(prev[0], prev[1], -d), (x, y, -d), (x, y, d), (prev[0], prev[1], d)], shade, ((prev[0] + x) / 2, 1, 0))
        prev = (x, y)
    b.box((0, h0 / 2, 0), (2 * w, h0, 2 * d), body)
    front = [(-w, 0, d + 0.01)] + [(-math.cos(math.pi * i / steps) * w, h0 + math.sin(math.pi * i / steps) * (h1 - h0), d + 0.01)
                                   for i in range(steps + 1)] + [(w, 0, d + 0.01)]
    b.outward(front, hexc("#c9d1d9"), (0, 0, 1))
    back = [(p[0], p[1], -d - 0.01) for p in front]
    b.outward(back, hexc("#c9d1d9"), (0, 0, -1))
    b.box((0, 5.5, d + 0.1), (28, 11, 0.2), hexc("#3d5a80"))  # doors
    b.box((0, 12.8, d + 0.12), (12, 1.6, 0.2), hexc("#ee6c4d"))  # sign
    return b


def tower():
    b = Builder()
    b.box((0, 10, 0), (6, 20, 6), hexc("#e0e1dd"), taper=(1, 1))
    for y in (4, 9, 14):
        b.box((0, y, 3.02), (1.2, 1.4, 0.1), GLASS)
    b.box((0, 20.3, 0), (8.5, 0.6, 8.5), hexc("#415a77"))
    b.box((0, 22.2, 0), (8, 3.2, 8), GLASS, taper=(1.1, 1.0))
    b.box((0, 24.1, 0), (9, 0.6, 9), hexc("#415a77"))
    b.box((0, 25.5, 0), (0.2, 2.4, 0.2), METAL)
    b.box((0, 26.8, 0), (0.5, 0.5, 0.5), hexc("#e63946"))
    for y in (2, 7, 12, 17):  # red and white bands
        b.box((0, y, 0), (6.05, 0.8, 6.05), hexc("#e63946"))
    return b


def rock():
    b = Builder()
    rnd = [0.9, 1.15, 0.8, 1.2, 1.0, 0.85, 1.1]
    ring = [(math.cos(2 * math.pi * i / 7) * 3 * rnd[i], 1.2 + 0.4 * rnd[(i + 3) % 7], math.sin(2 * math.pi * i / 7) * 3 * rnd[i]) for i in range(7)]
    base = [(p[0] * 1.2, 0, p[2] * 1.2) for p in ring]
    top = (0.4, 3.4, -0.3)
    c1, c2 = hexc("#8d8680"), hexc("#a39e93")
    for i in range(7):
        j = (i + 1) % 7
        b.outward([ring[i], ring[j], top], c1 if i % 2 else c2, (ring[i][0] + ring[j][0], 1, ring[i][2] + ring[j][2]))
        b.outward([base[i], base[j], ring[j], ring[i]], c2 if i % 2 else c1, (base[i][0] + base[j][0], 0, base[i][2] + base[j][2]))
    return b


def cloud():
    b = Builder()
    w1, w2, w3 = hexc("#ffffff"), hexc("#f1f5fb"), hexc("#dfe7f2")
    for (c, r, h) in (((0, 0, 0), 9, 7), ((8, -1, 2), 7, 5.5), ((-8, -1.5, -1), 6.5, 5), ((3, 2.5, -3), 6, 5)):
        b.prism(c, r, h, w2, sides=7, r2=r * 0.6, cap=w1)
        b.prism((c[0], c[1] - h * 0.5 - 0.8, c[2]), r * 0.75, 1.6, w3, sides=7, r2=r, cap=w3)
    return b


def bird():
    """Facing +Z, wings up a little; about 1 m across."""
    b = Builder()
    body = hexc("#3c3c44")
    b.box((0, 0, 0), (0.16, 0.14, 0.5), body, taper=(0.4, 0.4))
    b.wing((0.06, 0.02, 0.02), 0.5, 0.22, 0.1, 0.02, body, dihedral=0.12, sweep=0.1, side=1)
    b.wing((-0.06, 0.02, 0.02), 0.5, 0.22, 0.1, 0.02, body, dihedral=0.12, sweep=0.1, side=-1)
    b.prism((0, 0, 0.3), 0.04, 0.1, hexc("#f4a261"), sides=4, axis="z", r2=0.0)
    return b


def ring_gate():
    """A ring of radius 10 in the XY plane (flown through along Z), yellow and red segments."""
    b = Builder()
    n, R, r = 24, 10.0, 0.8
    for i in range(n):
        a0, a1 = 2 * math.pi * i / n, 2 * math.pi * (i + 1) / n
        col = hexc("#ffd166") if (i // 2) % 2 == 0 else hexc("#ef476f")
        for k in range(6):
            t0, t1 = 2 * math.pi * k / 6, 2 * math.pi * (k + 1) / 6

            def P(a, t):
                rr = R + math.cos(t) * r
                return (math.cos(a) * rr, math.sin(a) * rr, math.sin(t) * r)

            mid = (a0 + a1) / 2
            tm = (t0 + t1) / 2
            b.outward([P(a0, t0), P(a1, t0), P(a1, t1), P(a0, t1)], col,
                      (math.cos(mid) * math.cos(tm), math.sin(mid) * math.cos(tm), math.sin(tm)))
    return b


def checkpoint():
    """Two pylons 24 m apart with a banner between them, the gate's opening along Z."""
    b = Builder()
    for x in (-12, 12):
        b.prism((x, 9, 0), 0.8, 18, hexc("#f8f9fa"), sides=8, r2=0.6)
        for y in (3, 9, 15):
            b.prism((x, y, 0), 0.85, 1.6, hexc("#f94144"), sides=8)
        b.prism((x, 18.6, 0), 1.0, 1.2, hexc("#f9c74f"), sides=8, r2=0.0)
    b.box((0, 17, 0), (24, 1.6, 0.3), hexc("#277da1"))
    return b


def runway_marks():
    """White markings for a 30 m wide runway 300 m long centred on the origin, to sit 2 cm above it."""
    b = Builder()
    w = hexc("#f5f5f5")

    def mark(x0, z0, x1, z1):
        b.outward([(x0, 0, z0), (x0, 0, z1), (x1, 0, z1), (x1, 0, z0)], w, (0, 1, 0))

    for z in range(-130, 131, 20):  # centre line
        mark(-0.4, z, 0.4, z + 10)
    for end in (-1, 1):  # thresholds: piano keys
        zc = end * 143
        for i in range(6):
            x = -12 + i * 4.6
            mark(x, zc - 5, x + 2.2, zc + 5)
    for end in (-1, 1):  # touchdown zone bars
        zc = end * 110
        for x in (-9, 6):
            mark(x, zc - 9, x + 3, zc + 9)
    mark(-14.6, -150, -14.0, 150)
    mark(14.0, -150, 14.6, 150)
    return b


def windsock():
    b = Builder()
    b.box((0, 3, 0), (0.15, 6, 0.15), METAL)
    for i in range(4):
        col = hexc("#f77f00") if i % 2 == 0 else hexc("#ffffff")
        r0, r1 = 0.45 - i * 0.07, 0.38 - i * 0.07
        b.prism((0, 5.6, 0.4 + i * 0.6 + 0.3), r0, 0.6, col, sides=8, axis="z", r2=r1)
    return b


def radar_mast():
    """A radar's mast with a small white cabin, 10 m high; the antenna turns on top (RadarAntenna)."""
    b = Builder()
    b.box((0, 1.5, 0), (3.2, 3.0, 3.2), hexc("#e0e1dd"), top=hexc("#415a77"))
    b.box((0, 1.4, 1.62), (0.9, 2.0, 0.05), hexc("#415a77"))  # door
    b.box((0, 6.5, 0), (0.9, 7.0, 0.9), METAL, taper=(0.6, 1.0))
    b.box((0, 10.1, 0), (1.2, 0.3, 1.2), hexc("#e63946"))
    return b


def radar_antenna():
    """A bar antenna 7 m across on its pivot, turned about its own vertical axis by the game."""
    b = Builder()
    b.prism((0, 0.4, 0), 0.25, 0.8, METAL, sides=6)
    b.box((0, 1.3, 0.2), (7.0, 1.2, 0.25), hexc("#f8f9fa"), taper=(1.0, 0.8))
    b.box((0, 1.3, -0.05), (7.2, 0.25, 0.3), hexc("#e63946"))
    return b


def mountain_peak():
    """A snow-capped peak 300 m across and 220 m high for the far ring of hills."""
    b = Builder()
    n = 9
    rnd = [1.0, 0.8, 1.1, 0.9, 1.2, 0.85, 1.05, 0.95, 1.15]
    base = [(math.cos(2 * math.pi * i / n) * 150 * rnd[i], 0, math.sin(2 * math.pi * i / n) * 150 * rnd[i]) for i in range(n)]
    mid = [(p[0] * 0.45, 130 + 20 * rnd[(i + 4) % n], p[2] * 0.45) for i, p in enumerate(base)]
    snowl = [(p[0] * 0.42, q[1] + 8, p[2] * 0.42) for p, q in zip(base, mid)]
    top = (10, 220, -5)
    rockc, rock2, snow = hexc("#7d7468"), hexc("#8f877b"), hexc("#f4f6f8")
    for i in range(n):
        j = (i + 1) % n
        out = (base[i][0] + base[j][0], 0.3, base[i][2] + base[j][2])
        b.outward([base[i], base[j], mid[j], mid[i]], rockc if i % 2 else rock2, out)
        b.outward([mid[i], mid[j], top], snow, (out[0], 1, out[2]))
    return b


def cockpit():
    """Seen from the pilot's seat: a dashboard with dials and the frame of the canopy."""
    b = Builder()
    dash, dark = hexc("#3a3f47"), hexc("#16181c")
    b.box((0, -0.35, 0.9), (1.1, 0.3, 0.25), dash)
    for x in (-0.3, 0.0, 0.3):
        b.prism((x, -0.28, 0.77), 0.09, 0.02, dark, sides=10, axis="z", cap=hexc("#e9ecef"))
    for x in (-0.55, 0.55):
        b.box((x, 0.05, 0.75), (0.05, 0.8, 0.05), dash)
    b.box((0, 0.45, 0.75), (1.15, 0.05, 0.05), dash)
    b.box((0, -0.2, 0.45), (0.05, 0.4, 0.05), dark)  # the stick
    return b


def arrow():
    """The direction arrow over the plane: flat, pointing +Z, 3 m long, bright with dark edges."""
    b = Builder()
    top, side = hexc("#ffe14d"), hexc("#d9480f")
    outline = [(-0.35, 0, -1.5), (-0.35, 0, 0.2), (-0.9, 0, 0.2), (0, 0, 1.5), (0.9, 0, 0.2), (0.35, 0, 0.2), (0.35, 0, -1.5)]
    t = 0.12
    up = [(p[0], t, p[2]) for p in outline]
    dn = [(p[0], -t, p[2]) for p in outline]
    b.outward([up[0], up[1], up[5], up[6]], top, (0, 1, 0))
    b.outward([up[2], up[3], up[4]], top, (0, 1, 0))
    b.outward([dn[0], dn[1], dn[5], dn[6]], top, (0, -1, 0))
    b.outward([dn[2], dn[3], dn[4]], top, (0, -1, 0))
    n = len(outline)
    for i in range(n):
        j = (i + 1) % n
        mx, mz = (outline[i][0] + outline[j][0]) / 2, (outline[i][2] + outline[j][2]) / 2
        b.outward([up[i], up[j], dn[j], dn[i]], side, (mx, 0, mz + 0.01))
    return b


SCENERY = [
    ("scenery/Arrow", arrow),
    ("scenery/PineTree", tree_pine),
    ("scenery/RoundTree", tree_round),
    ("scenery/HouseRed", lambda: house("#f1e3c6", "#bc4749")),
    ("scenery/HouseBlue", lambda: house("#fefae0", "#457b9d")),
    ("scenery/Hangar", hangar),
    ("scenery/Tower", tower),
    ("scenery/Rock", rock),
    ("scenery/Cloud", cloud),
    ("scenery/Bird", bird),
    ("scenery/Ring", ring_gate),
    ("scenery/Checkpoint", checkpoint),
    ("scenery/RunwayMarks", runway_marks),
    ("scenery/Windsock", windsock),
    ("scenery/RadarMast", radar_mast),
    ("scenery/RadarAntenna", radar_antenna),
    ("scenery/Mountain", mountain_peak),
    ("planes/Cockpit", cockpit),
]


def main(argv):
    skip = set()
    if "--skip" in argv:
        skip = set(argv[argv.index("--skip") + 1:])
    made = []
    for name, make, prop, _ in PLANES:
        made.append(("planes/" + name, make))
    made += [("planes/Prop2", lambda: propeller(2)), ("planes/Prop3", lambda: propeller(3)),
             ("planes/Prop3Small", lambda: propeller(3, radius=0.75))]
    made += SCENERY
    for name, make in made:
        if name.split("/")[-1] in skip or name in skip:
            continue
        b = make()
        path = os.path.join(OUT, name + ".glb")
        write_glb(path, single(name.split("/")[-1], b))
        print(f"content/models/{name}.glb: {len(b.idx) // 3} triangles")


if __name__ == "__main__":
    main(sys.argv[1:])
