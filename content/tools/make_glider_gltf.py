#!/usr/bin/env python3
"""Writes content/aircraft/Glider.gltf, the sample glider as Blender would export it, from
content/aircraft/Glider.json: one glTF node per node with the same name and transform, a unit
cube mesh (in the node's colour) on every node that shows a box, and the components in the
node's extras. Names longer than Blender's 63 characters keep their first word and move their
labels into the custom property "kit". Run from the repository root:
python3 content/tools/make_glider_gltf.py
"""
import base64
import json
import math
import pathlib
import struct

CONTENT = pathlib.Path(__file__).resolve().parent.parent
SOURCE = CONTENT / "aircraft" / "Glider.json"
TARGET = CONTENT / "aircraft" / "Glider.gltf"
BLENDER_NAME_LIMIT = 63


def quaternion_from_euler(x_deg, y_deg, z_deg):
    """The engine's rotation: about z first, then x, then y (left-handed frame)."""
    def axis(deg, ax):
        h = math.radians(deg) / 2
        s = math.sin(h)
        return [s if ax == 0 else 0.0, s if ax == 1 else 0.0, s if ax == 2 else 0.0, math.cos(h)]

    def mul(a, o):
        ax, ay, az, aw = a
        ox, oy, oz, ow = o
        return [aw * ox + ax * ow + ay * oz - az * oy, aw * oy + ay * ow + az * ox - ax * oz,
                aw * oz + az * ow + ax * oy - ay * ox, aw * ow - ax * ox - ay * oy - az * oz]

    return mul(mul(axis(y_deg, 1), axis(x_deg, 0)), axis(z_deg, 2))


def labels_to_properties(name):
    """'WingL_surface_id:wingl_' -> 'WingL', {'kit': '_surface_id:wingl_'}."""
    base, _, rest = name.partition("_")
    return base, {"kit": "_" + rest}


def cube():
    """A unit cube centred on the origin: positions, normals, and triangles wound outwards."""
    positions, normals, indices = [], [], []
    for axis in range(3):
        for sign in (1.0, -1.0):
            n = [0.0, 0.0, 0.0]
            n[axis] = sign
            u = [0.0, 0.0, 0.0]
            v = [0.0, 0.0, 0.0]
            u[(axis + 1) % 3] = 0.5
            v[(axis + 2) % 3] = 0.5
            c = [0.5 * n[0], 0.5 * n[1], 0.5 * n[2]]
            start = len(positions)
            for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                positions.append([c[i] + su * u[i] + sv * v[i] for i in range(3)])
                normals.append(n)
            quad = [0, 1, 2, 0, 2, 3] if sign > 0 else [0, 2, 1, 0, 3, 2]
            indices += [start + q for q in quad]
    return positions, normals, indices


def colour(text):
    text = text.lstrip("#")
    return [int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4)] + [1.0]


def main():
    doc = json.loads(SOURCE.read_text())
    gltf = {"asset": {"version": "2.0", "generator": "content/tools/make_glider_gltf.py"},
            "scene": 0, "scenes": [{"name": "Glider", "nodes": [0]}],
            "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": [], "buffers": []}

    positions, normals, indices = cube()
    blob = b"".join(struct.pack("<3f", *p) for p in positions)
    blob += b"".join(struct.pack("<3f", *n) for n in normals)
    blob += b"".join(struct.pack("<H", i) for i in indices)
    gltf["buffers"].append({"byteLength": len(blob),
                            "uri": "data:application/octet-stream;base64," + base64.b64encode(blob).decode()})
    vertex_bytes = 12 * len(positions)
    gltf["bufferViews"] = [
        {"buffer": 0, "byteOffset": 0, "byteLength": vertex_bytes, "target": 34962},
        {"buffer": 0, "byteOffset": vertex_bytes, "byteLength": vertex_bytes, "target": 34962},
        {"buffer": 0, "byteOffset": 2 * vertex_bytes, "byteLength": 2 * len(indices), "target": 34963},
    ]
    gltf["accessors"] = [
        {"bufferView": 0, "componentType": 5126, "count": len(positions), "type": "VEC3",
         "min": [-0.5, -0.5, -0.5], "max": [0.5, 0.5, 0.5]},
        {"bufferView": 1, "componentType": 5126, "count": len(normals), "type": "VEC3"},
        {"bufferView": 2, "componentType": 5123, "count": len(indices), "type": "SCALAR"},
    ]
    meshes_by_colour = {}

    def mesh_for(hex_colour):
        if hex_colour not in meshes_by_colour:
            gltf["materials"].append({"name": "glider " + hex_colour,
                                      "pbrMetallicRoughness": {"baseColorFactor": colour(hex_colour),
                                                               "metallicFactor": 0.0}})
            gltf["meshes"].append({"name": "Cube " + hex_colour, "primitives": [
                {"attributes": {"POSITION": 0, "NORMAL": 1}, "indices": 2, "material": len(gltf["materials"]) - 1}]})
            meshes_by_colour[hex_colour] = len(gltf["meshes"]) - 1
        return meshes_by_colour[hex_colour]

    def add(node):
        index = len(gltf["nodes"])
        out = {}
        gltf["nodes"].append(out)
        name = node["name"]
        extras = {}
        if len(name) > BLENDER_NAME_LIMIT:
            name, extras = labels_to_properties(name)
        out["name"] = name
        t = node.get("transform", {})
        # glTF is right-handed: the engine's +X is glTF's -X, which mirrors the rotation too.
        x, y, z = t.get("position", [0, 0, 0])
        if [x, y, z] != [0, 0, 0]:
            out["translation"] = [-x if x else 0.0, y, z]
        if "rotation" in t and t["rotation"] != [0, 0, 0]:
            qx, qy, qz, qw = quaternion_from_euler(*t["rotation"])
            out["rotation"] = [qx, -qy if qy else 0.0, -qz if qz else 0.0, qw]
        if "scale" in t and t["scale"] != [1, 1, 1]:
            out["scale"] = t["scale"]
        if "visual" in node:
            out["mesh"] = mesh_for(node["visual"].get("color", "#ffffff"))
        if "components" in node:
            extras["components"] = node["components"]
        if extras:
            out["extras"] = extras
        children = [add(c) for c in node.get("children", [])]
        if children:
            out["children"] = children
        return index

    add(doc["root"])
    TARGET.write_text(json.dumps(gltf, indent=1) + "\n")
    print("wrote", TARGET.relative_to(CONTENT.parent))


if __name__ == "__main__":
    main()
