/*
 * Turns a glTF file, text or binary, into a ModelAsset of images, materials, nodes and triangle
 * parts in the engine's left-handed space. load() reads the bytes and lets tinygltf parse them,
 * with callbacks that confine external files to the model's folder. It then runs readImages,
 * readMaterials and readNodes in that order, since each checks indices against what the one before
 * produced. readNodes walks the node tree and calls buildMesh, which fetches vertex data through
 * AccessorReader. Structural errors are thrown as Failure and end the load with an empty asset,
 * while texture problems and primitives that are not triangles only add warnings.
 */
#include "engine/render/GltfLoader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <set>

#include <tiny_gltf.h>

#include "engine/content/ContentFolder.h"
#include "engine/render/PngReader.h"
#include "engine/render/GltfLoader.h"

namespace engine {
namespace {

// The limit applies to the model file and to each external file separately, and is checked before
// memory is reserved.
constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u * 1024u;

/// The folder external files must stay in, for the file-system callbacks.
struct Sandbox {
  std::string base;  ///< the model's folder, as tinygltf joins names onto it
  /// The part of `path` below the base if it is made of plain names; empty otherwise.
  std::string inside(const std::string& path) const {
    // The added slash keeps a sibling folder from matching: with base "models", the path
    // "models2/a.bin" does not start with "models/". With an empty base the whole path has to pass
    // as a plain name.
    std::string prefix = base.empty() ? std::string() : base + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) return {};
    std::string rest = path.substr(prefix.size());
    return ContentFolder::isAssetName(rest) ? rest : std::string();
  }
};

bool fileExists(const std::string& path, void* user) {
  auto* box = static_cast<Sandbox*>(user);
  if (box->inside(path).empty()) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The path goes back unchanged, so the other callbacks can compare it with the same base that
// load() gave tinygltf.
std::string expandPath(const std::string& path, void*) { return path; }

// Appends its reasons to err, from which load() reports the first line when parsing fails.
bool readFile(std::vector<unsigned char>* out, std::string* err, const std::string& path, void* user) {
  auto* box = static_cast<Sandbox*>(user);
  if (box->inside(path).empty()) {
    if (err) *err += "\"" + path + "\" is outside the model's folder or not a plain name\n";
    return false;
  }
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) {
    if (err) *err += "cannot read \"" + path + "\"\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  out->resize(static_cast<std::size_t>(size));
  // An empty file skips the read and succeeds with an empty buffer.
  if (size && !in.read(reinterpret_cast<char*>(out->data()), static_cast<std::streamsize>(size))) {
    if (err) *err += "cannot read \"" + path + "\"\n";
    return false;
  }
  return true;
}

bool writeFile(std::string* err, const std::string&, const std::vector<unsigned char>&, void*) {
  if (err) *err += "models are never written here\n";
  return false;
}

/// Images go through the project's one checked PNG decoder; one that fails is left empty and
/// reported as unreadable, so the model still loads without that texture.
bool decodeImage(tinygltf::Image* image, const int, std::string*, std::string*, int, int, const unsigned char* bytes, int size, void*) {
  PngImage png;
  std::string why;
  if (size > 0 && PngReader::decode(bytes, static_cast<std::size_t>(size), png, why)) {
    image->width = png.width;
    image->height = png.height;
    // Four channels of 8 bits is the one layout readImages accepts, so these fields have to
    // describe the decoded RGBA bytes.
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = std::move(png.rgba);
  }
  return true;
}

/// glTF is right-handed with +X on the model's left; the engine is left-handed with +X right.
Matrix4x4 mirrored(const Matrix4x4& m) {
  Matrix4x4 r = m;
  // Equals S * m * S with S = diag(-1, 1, 1, 1). Entries in either the x row or the x column
  // change sign, while m[0][0] is flipped twice and stays. A translation of (2, 3, 4) becomes (-2,
  // 3, 4).
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if ((i == 0) != (j == 0)) r.m[i][j] = -r.m[i][j];
  return r;
}

// Expects orthonormal columns. Each branch first derives a quaternion component that is large
// enough to divide by, because dividing by one near zero would lose precision. A half turn about x
// has the diagonal (1, -1, -1) and trace -1, so the second branch runs with s = 4 and gives (1, 0,
// 0, 0).
Quaternion fromRotationMatrix(const float r[3][3]) {
  float tr = r[0][0] + r[1][1] + r[2][2];
  Quaternion q;
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, 0.25f * s};
  } else if (r[0][0] > r[1][1] && r[0][0] > r[2][2]) {
    float s = std::sqrt(1.0f + r[0][0] - r[1][1] - r[2][2]) * 2;
    q = {0.25f * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
  } else if (r[1][1] > r[2][2]) {
    float s = std::sqrt(1.0f + r[1][1] - r[0][0] - r[2][2]) * 2;
    q = {(r[0][1] + r[1][0]) / s, 0.25f * s, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + r[2][2] - r[0][0] - r[1][1]) * 2;
    q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25f * s, (r[1][0] - r[0][1]) / s};
  }
  return q.normalized();
}

// Thrown anywhere below load(), which catches it and puts the model's display name before the
// reason. It does not derive from std::exception, so a handler for that type would miss it.
struct Failure {
  std::string reason;
};

/// Reads one accessor as floats, `width` components an element, with every offset checked
/// against the buffer it claims to use.
class AccessorReader {
 public:
  explicit AccessorReader(const tinygltf::Model& m) : m_(m) {}

  // Returns the elements back to back: component c of element i is at i * width + c. The width
  // must match the accessor's type exactly, as callers step through the result by it.
  std::vector<float> floats(int index, int width, const std::string& what) const {
    const tinygltf::Accessor& a = accessor(index, what);
    if (tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type)) != width)
      throw Failure{what + " (accessor " + std::to_string(index) + ") has " +
                    std::to_string(tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type))) +
                    " components, expected " + std::to_string(width)};
    // accessor() has already capped the count, so a false count in the file cannot ask for
    // unlimited memory here.
    std::vector<float> out(a.count * static_cast<std::size_t>(width));
    visit(a, index, what, width, [&](std::size_t i, const unsigned char* p, int c) {
      out[i * static_cast<std::size_t>(width) + static_cast<std::size_t>(c)] = component(a, p);
    });
    return out;
  }

  // Widens 8, 16 and 32 bit indices to 32 bits. Whether they point at existing vertices is left to
  // buildMesh, which knows the vertex count.
  std::vector<std::uint32_t> indices(int index) const {
    const std::string what = "the indices";
    const tinygltf::Accessor& a = accessor(index, what);
    if (a.type != TINYGLTF_TYPE_SCALAR) throw Failure{what + " (accessor " + std::to_string(index) + ") are not scalars"};
    std::vector<std::uint32_t> out(a.count);
    visit(a, index, what, 1, [&](std::size_t i, const unsigned char* p, int) {
      switch (a.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out[i] = *p; break;
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
          std::uint16_t v;
          // Copied with memcpy because the byte offset in the file need not be aligned for the
          // type.
          std::memcpy(&v, p, 2);
          out[i] = v;
          break;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: std::memcpy(&out[i], p, 4); break;
        default: throw Failure{what + " (accessor " + std::to_string(index) + ") are not unsigned whole numbers"};
      }
    });
    return out;
  }

  std::size_t count(int index, const std::string& what) const { return accessor(index, what).count; }

 private:
  // The common gate for accessor lookups in this class: it checks the index, the storage kind and
  // the count before anything is allocated.
  const tinygltf::Accessor& accessor(int index, const std::string& what) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_.accessors.size())
      throw Failure{what + " name accessor " + std::to_string(index) + ", which does not exist"};
    const tinygltf::Accessor& a = m_.accessors[static_cast<std::size_t>(index)];
    // visit() reads only the plain buffer view, so the replacement values of a sparse accessor
    // would be lost silently.
    if (a.sparse.isSparse) throw Failure{what + " (accessor " + std::to_string(index) + ") is sparse, which is not supported"};
    // The cap is three times the vertex limit because index lists pass through here too. buildMesh
    // applies the tighter limit to positions.
    if (a.count > GltfLoader::kMaxVertices * 3)
      throw Failure{what + " (accessor " + std::to_string(index) + ") claims " + std::to_string(a.count) + " elements"};
    return a;
  }

  // Converts one stored component to float. Normalized integers are scaled to 0..1 or -1..1,
  // others keep their numeric value.
  static float component(const tinygltf::Accessor& a, const unsigned char* p) {
    switch (a.componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, p, 4);
        // NaN and infinity become 0, so they cannot spread into bounds and normals.
        return std::isfinite(f) ? f : 0.0f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return a.normalized ? *p / 255.0f : *p;
      case TINYGLTF_COMPONENT_TYPE_BYTE: {
        auto v = static_cast<float>(static_cast<signed char>(*p));
        // The signed range has one extra negative value: -128 / 127 is about -1.008, which the
        // clamp brings back to -1.
        return a.normalized ? std::max(v / 127.0f, -1.0f) : v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return a.normalized ? v / 65535.0f : v;
      }
      case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, p, 2);
        return a.normalized ? std::max(v / 32767.0f, -1.0f) : v;
      }
      default: return 0.0f;
    }
  }

  // Calls f(element, pointer, component) for every component in order, after proving that the
  // whole accessor lies inside its buffer view and the view inside its buffer. The visitor can
  // therefore read one component at the pointer without a check of its own.
  template <class F>
  void visit(const tinygltf::Accessor& a, int index, const std::string& what, int width, F&& f) const {
    std::string name = what + " (accessor " + std::to_string(index) + ")";
    int size = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
    if (size <= 0 || size > 4 || a.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE)
      throw Failure{name + " has an unknown component type " + std::to_string(a.componentType)};
    // Must come before the range check, where a.count - 1 would wrap around for an empty accessor.
    // An empty accessor thus needs no buffer view.
    if (a.count == 0) return;
    if (a.bufferView < 0 || static_cast<std::size_t>(a.bufferView) >= m_.bufferViews.size())
      throw Failure{name + " has no buffer view"};
    const tinygltf::BufferView& v = m_.bufferViews[static_cast<std::size_t>(a.bufferView)];
    if (v.buffer < 0 || static_cast<std::size_t>(v.buffer) >= m_.buffers.size())
      throw Failure{name + ": buffer view " + std::to_string(a.bufferView) + " names buffer " + std::to_string(v.buffer) +
                    ", which does not exist"};
    const std::vector<unsigned char>& data = m_.buffers[static_cast<std::size_t>(v.buffer)].data;
    std::size_t element = static_cast<std::size_t>(size) * static_cast<std::size_t>(width);
    // A stride of 0 means tightly packed: three floats then advance by 12 bytes. Interleaved data
    // gives a larger stride.
    std::size_t stride = v.byteStride ? v.byteStride : element;
    // Work in wide numbers: a lying file may give offsets near the top of size_t.
    long double end = static_cast<long double>(v.byteOffset) + a.byteOffset +
                      static_cast<long double>(stride) * static_cast<long double>(a.count - 1) + element;
    // The second comparison catches a sum that wrapped around and would otherwise look small
    // enough.
    if (v.byteOffset + v.byteLength > data.size() || v.byteOffset + v.byteLength < v.byteOffset)
      throw Failure{"buffer view " + std::to_string(a.bufferView) + " reaches byte " +
                    std::to_string(v.byteOffset + v.byteLength) + " of buffer " + std::to_string(v.buffer) + ", which has only " +
                    std::to_string(data.size())};
    // The last element needs no padding after it: 10 elements of 12 bytes at stride 32 end at 32 *
    // 9 + 12 = 300, so a view of 300 bytes is enough. A stride below the element size would make
    // neighbours overlap.
    if (end > static_cast<long double>(v.byteOffset + v.byteLength) || stride < element)
      throw Failure{name + " reads past the end of buffer view " + std::to_string(a.bufferView)};
    const unsigned char* base = data.data() + v.byteOffset + a.byteOffset;
    for (std::size_t i = 0; i < a.count; ++i)
      for (int c = 0; c < width; ++c) f(i, base + i * stride + static_cast<std::size_t>(c * size), c);
  }

  // Held by reference, so the model must outlive the reader.
  const tinygltf::Model& m_;
};

// Builds one primitive in the engine's space. The order matters: positions fix the vertex count
// that the other attributes must match, indices are checked before they are followed, and winding
// is settled before normals are derived from it. `what` names the primitive in error texts.
Mesh buildMesh(const tinygltf::Model& gm, const tinygltf::Primitive& prim, const AccessorReader& r, const std::string& what) {
  auto attr = [&](const char* name) {
    auto it = prim.attributes.find(name);
    // A missing attribute reads as -1, so a negative accessor number in the file counts as missing
    // too.
    return it == prim.attributes.end() ? -1 : it->second;
  };
  int pos = attr("POSITION");
  if (pos < 0) throw Failure{what + " has no POSITION"};
  std::vector<float> p = r.floats(pos, 3, what + " POSITION");
  std::size_t n = p.size() / 3;
  if (n > GltfLoader::kMaxVertices) throw Failure{what + " has " + std::to_string(n) + " vertices, too many"};
  Mesh mesh;
  mesh.vertices.resize(n);
  // Negating x is the same mirroring that readNodes applies to the node transforms; the two must
  // stay in step or parts would land on the wrong side.
  for (std::size_t i = 0; i < n; ++i) mesh.vertices[i].position = {-p[3 * i], p[3 * i + 1], p[3 * i + 2]};
  if (int a = attr("TEXCOORD_0"); a >= 0) {
    std::vector<float> uv = r.floats(a, 2, what + " TEXCOORD_0");
    // The loop below indexes by the POSITION count, so a shorter list would be read past its end.
    if (uv.size() / 2 != n) throw Failure{what + " TEXCOORD_0 has a different count than POSITION"};
    for (std::size_t i = 0; i < n; ++i) mesh.vertices[i].u = uv[2 * i], mesh.vertices[i].v = uv[2 * i + 1];
  }
  if (int a = attr("COLOR_0"); a >= 0) {
    int width = gm.accessors[static_cast<std::size_t>(a)].type == TINYGLTF_TYPE_VEC3 ? 3 : 4;
    std::vector<float> c = r.floats(a, width, what + " COLOR_0");
    if (c.size() / static_cast<std::size_t>(width) != n) throw Failure{what + " COLOR_0 has a different count than POSITION"};
    for (std::size_t i = 0; i < n; ++i) {
      const float* q = &c[i * static_cast<std::size_t>(width)];
      // Colours with three components have no alpha and become opaque.
      mesh.vertices[i].color = {q[0], q[1], q[2], width == 4 ? q[3] : 1.0f};
    }
  }
  if (prim.indices >= 0) {
    mesh.indices = r.indices(prim.indices);
  } else {
    mesh.indices.resize(n);
    // Without indices each run of three vertices is a triangle, so the list is simply 0, 1, 2 and
    // so on.
    for (std::size_t i = 0; i < n; ++i) mesh.indices[i] = static_cast<std::uint32_t>(i);
  }
  if (mesh.indices.size() % 3 != 0) throw Failure{what + " has " + std::to_string(mesh.indices.size()) + " indices, not whole triangles"};
  // Both the normal calculation below and the users of the mesh follow these indices directly, so
  // one bad index rejects the model.
  for (std::uint32_t i : mesh.indices)
    if (i >= n) throw Failure{what + " has an index " + std::to_string(i) + " past its " + std::to_string(n) + " vertices"};
  // Mirroring one axis turns glTF's counter-clockwise front faces into the engine's clockwise ones
  // only once the corners are reversed as well.
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
  if (int a = attr("NORMAL"); a >= 0) {
    std::vector<float> nm = r.floats(a, 3, what + " NORMAL");
    if (nm.size() / 3 != n) throw Failure{what + " NORMAL has a different count than POSITION"};
    // Normals are mirrored like positions, then brought to unit length because the file's values
    // may not have it.
    for (std::size_t i = 0; i < n; ++i) mesh.vertices[i].normal = Vector3{-nm[3 * i], nm[3 * i + 1], nm[3 * i + 2]}.normalized();
  } else {
    // Flat shading is what an exporter without normals means; faces add up at shared corners.
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
      MeshVertex* v[3] = {&mesh.vertices[mesh.indices[t]], &mesh.vertices[mesh.indices[t + 1]], &mesh.vertices[mesh.indices[t + 2]]};
      // The cross product is left unnormalized: its length is twice the triangle's area, so larger
      // faces weigh more at a shared corner. It relies on the corner order already reversed above.
      Vector3 face = Vector3::Cross(v[1]->position - v[0]->position, v[2]->position - v[0]->position);
      for (MeshVertex* x : v) x->normal = x->normal + face;
    }
    for (MeshVertex& v : mesh.vertices) v.normal = v.normal.normalized();
  }
  mesh.computeBounds();
  return mesh;
}

// Appends one material per glTF material in file order, so a primitive's material number can be
// used unchanged. Needs out.images filled, because it looks there to see whether a texture was
// decoded.
void readMaterials(const tinygltf::Model& gm, ModelAsset& out) {
  for (const tinygltf::Material& m : gm.materials) {
    ModelMaterial mat;
    mat.name = m.name;
    const auto& f = m.pbrMetallicRoughness.baseColorFactor;
    if (f.size() == 4)
      mat.baseColor = {static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2]), static_cast<float>(f[3])};
    int tex = m.pbrMetallicRoughness.baseColorTexture.index;
    // A texture leads to an image through its source. If that image is unreadable, the material
    // gets no image and no second warning, since readImages has already reported it.
    if (tex >= 0 && static_cast<std::size_t>(tex) < gm.textures.size()) {
      int src = gm.textures[static_cast<std::size_t>(tex)].source;
      if (src >= 0 && static_cast<std::size_t>(src) < out.images.size() && !out.images[static_cast<std::size_t>(src)].rgba.empty())
        mat.image = src;
    } else if (tex >= 0) {
      out.warnings.push_back(out.source + ": material \"" + m.name + "\" names texture " + std::to_string(tex) +
                             ", which does not exist; drawn without it");
    }
    // Any other mode, "OPAQUE" included, keeps the default of ModelMaterial.
    if (m.alphaMode == "MASK") mat.alpha = ModelMaterial::Alpha::Mask;
    if (m.alphaMode == "BLEND") mat.alpha = ModelMaterial::Alpha::Blend;
    mat.alphaCutoff = static_cast<float>(m.alphaCutoff);
    mat.doubleSided = m.doubleSided;
    mat.unlit = m.extensions.count("KHR_materials_unlit") > 0;
    out.materials.push_back(std::move(mat));
  }
}

// Appends an entry even for a failed image, with empty pixels, so image numbers from the file stay
// valid as indices into out.images.
void readImages(const tinygltf::Model& gm, ModelAsset& out) {
  for (std::size_t i = 0; i < gm.images.size(); ++i) {
    const tinygltf::Image& im = gm.images[i];
    ModelImage img;
    // An embedded "data:" URI holds the image itself, so it is passed over as a name; an unnamed
    // image at index 3 is then called "image 3".
    img.name = !im.name.empty() ? im.name : !im.uri.empty() && im.uri.rfind("data:", 0) != 0 ? im.uri : "image " + std::to_string(i);
    // The sides are bounded before they are multiplied, and the byte count must match exactly: a 2
    // by 2 image needs 16 bytes.
    bool ok = !im.image.empty() && im.component == 4 && im.bits == 8 && im.width > 0 && im.height > 0 &&
              im.width <= GltfLoader::kMaxImageSide && im.height <= GltfLoader::kMaxImageSide &&
              im.image.size() == static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height) * 4;
    if (ok) {
      img.width = im.width;
      img.height = im.height;
      img.rgba = im.image;
    } else {
      out.warnings.push_back(out.source + ": texture \"" + img.name + "\" is missing or unreadable; drawn without it");
    }
    out.images.push_back(std::move(img));
  }
}

// Flattens the node tree into out.nodes depth first, so a parent comes before its children.
// Positions in out.nodes can therefore differ from node numbers in the file: `src` is the file's
// number, `self` and `parent` are positions in out.nodes.
void readNodes(const tinygltf::Model& gm, const AccessorReader& r, ModelAsset& out) {
  std::vector<int> roots;
  if (!gm.scenes.empty()) {
    // A missing or invalid default scene falls back to the first one.
    std::size_t s = gm.defaultScene >= 0 && static_cast<std::size_t>(gm.defaultScene) < gm.scenes.size()
                        ? static_cast<std::size_t>(gm.defaultScene) : 0;
    roots = gm.scenes[s].nodes;
  } else {
    // With no scene, the roots are the nodes that no other node lists as a child.
    std::vector<bool> isChild(gm.nodes.size());
    for (const auto& n : gm.nodes)
      for (int c : n.children)
        if (c >= 0 && static_cast<std::size_t>(c) < gm.nodes.size()) isChild[static_cast<std::size_t>(c)] = true;
    for (std::size_t i = 0; i < gm.nodes.size(); ++i)
      if (!isChild[i]) roots.push_back(static_cast<int>(i));
  }
  // File numbers already visited. A repeat means a cycle or a node with two parents; refusing it
  // keeps the recursion finite and gives each node one parent.
  std::set<int> seen;
  std::function<void(int, int)> add = [&](int src, int parent) {
    if (src < 0 || static_cast<std::size_t>(src) >= gm.nodes.size()) throw Failure{"a node names node " + std::to_string(src) + ", which does not exist"};
    if (!seen.insert(src).second) throw Failure{"node " + std::to_string(src) + " appears twice in the node tree"};
    const tinygltf::Node& g = gm.nodes[static_cast<std::size_t>(src)];
    ModelNode n;
    n.name = g.name;
    n.parent = parent;
    n.extras = g.extras_json_string;
    Matrix4x4 local;
    if (g.matrix.size() == 16) {
      // glTF stores matrices by column, so row i, column j is at j * 4 + i; the x translation (i =
      // 0, j = 3) is number 12.
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) local.m[i][j] = static_cast<float>(g.matrix[static_cast<std::size_t>(j * 4 + i)]);
      local = mirrored(local);
      n.position = {local.m[0][3], local.m[1][3], local.m[2][3]};
      float rot[3][3];
      for (int j = 0; j < 3; ++j) {
        // The length of a column is the scale on that axis: (0, 2, 0) gives scale 2 and the
        // rotation column (0, 1, 0). A column of length zero stays zero instead of dividing by it.
        float len = std::sqrt(local.m[0][j] * local.m[0][j] + local.m[1][j] * local.m[1][j] + local.m[2][j] * local.m[2][j]);
        (j == 0 ? n.scale.x : j == 1 ? n.scale.y : n.scale.z) = len;
        for (int i = 0; i < 3; ++i) rot[i][j] = len > 0 ? local.m[i][j] / len : 0.0f;
      }
      n.rotation = fromRotationMatrix(rot);
    } else {
      if (g.translation.size() == 3)
        n.position = {-static_cast<float>(g.translation[0]), static_cast<float>(g.translation[1]), static_cast<float>(g.translation[2])};
      // Mirroring x keeps the x part of the rotation axis and reverses y and z: a quarter turn
      // about +y becomes one about -y. This matches what mirrored() does to a matrix.
      if (g.rotation.size() == 4)
        n.rotation = Quaternion{static_cast<float>(g.rotation[0]), -static_cast<float>(g.rotation[1]),
                                -static_cast<float>(g.rotation[2]), static_cast<float>(g.rotation[3])}.normalized();
      // Scale needs no sign change, as mirroring leaves the diagonal of a matrix alone.
      if (g.scale.size() == 3)
        n.scale = {static_cast<float>(g.scale[0]), static_cast<float>(g.scale[1]), static_cast<float>(g.scale[2])};
      local = Matrix4x4::TRS(n.position, n.rotation, n.scale);
    }
    // For a node given as a matrix this is the mirrored matrix itself, which can hold shear that
    // position, rotation and scale cannot express.
    n.local = local;
    // The parent was appended earlier, so its world matrix is complete.
    n.world = parent >= 0 ? out.nodes[static_cast<std::size_t>(parent)].world * local : local;
    // Kept as an index because later push_backs in the recursion can move the nodes, which would
    // leave a reference dangling.
    int self = static_cast<int>(out.nodes.size());
    out.nodes.push_back(std::move(n));
    if (parent >= 0) out.nodes[static_cast<std::size_t>(parent)].children.push_back(self);
    else out.roots.push_back(self);
    if (g.mesh >= 0) {
      if (static_cast<std::size_t>(g.mesh) >= gm.meshes.size()) throw Failure{"node " + std::to_string(src) + " names mesh " + std::to_string(g.mesh) + ", which does not exist"};
      const tinygltf::Mesh& mesh = gm.meshes[static_cast<std::size_t>(g.mesh)];
      for (std::size_t k = 0; k < mesh.primitives.size(); ++k) {
        const tinygltf::Primitive& prim = mesh.primitives[k];
        std::string what = "mesh \"" + mesh.name + "\" primitive " + std::to_string(k);
        // A mode of -1 is one left unset and counts as triangles. Other kinds are skipped before
        // their data is read, so errors in it do not reject the model.
        if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) {
          out.warnings.push_back(out.source + ": " + what + " is not made of triangles; skipped");
          continue;
        }
        ModelPart part;
        // Built anew for each node that uses the mesh, so two nodes sharing one get separate
        // parts.
        part.mesh = buildMesh(gm, prim, r, what);
        part.node = self;
        // An invalid material number becomes -1 and the part still loads, unlike an invalid mesh
        // number, which rejects the model.
        part.material = prim.material >= 0 && static_cast<std::size_t>(prim.material) < out.materials.size() ? prim.material : -1;
        out.nodes[static_cast<std::size_t>(self)].parts.push_back(static_cast<int>(out.parts.size()));
        out.parts.push_back(std::move(part));
      }
    }
    for (int c : g.children) add(c, self);
  };
  for (int root : roots) add(root, -1);
}

}  // namespace

// Names need not be unique: the first exact match in depth-first order wins, and -1 means none.
int ModelAsset::findNode(const std::string& name) const {
  for (std::size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return static_cast<int>(i);
  return -1;
}

// Clears `out` first and again on failure, so a failed load leaves no partial model. `error` is
// written only on failure.
bool GltfLoader::load(const std::filesystem::path& file, const std::string& displayName, ModelAsset& out, std::string& error) {
  out = ModelAsset{};
  out.source = displayName;
  auto fail = [&](const std::string& reason) {
    error = displayName + ": " + reason;
    out = ModelAsset{};
    return false;
  };
  std::error_code ec;
  auto size = std::filesystem::file_size(file, ec);
  if (ec) return fail("no such model file");
  if (size > kMaxFileBytes) return fail("the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  std::ifstream in(file, std::ios::binary);
  if (!in || (size && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))))
    return fail("cannot read the file");

  // Must outlive the parse, since the callbacks get its address. Its base is also the folder
  // passed to tinygltf, which is what makes the prefix test in inside() work.
  Sandbox box{file.parent_path().string()};
  tinygltf::TinyGLTF reader;
  // The callbacks and the image loader have to be set before loading, because tinygltf fetches
  // buffers and images while it parses.
  reader.SetFsCallbacks({&fileExists, &expandPath, &readFile, &writeFile, &box});
  reader.SetImageLoader(&decodeImage, nullptr);
  reader.SetStoreOriginalJSONForExtrasAndExtensions(true);  // extras in their own key order
  tinygltf::Model gm;
  std::string err, warn;
  // The first four bytes decide between binary and text, so the file's extension does not matter.
  bool binary = bytes.size() >= 4 && std::memcmp(bytes.data(), "glTF", 4) == 0;
  bool ok = binary ? reader.LoadBinaryFromMemory(&gm, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()), box.base)
                   : reader.LoadASCIIFromString(&gm, &err, &warn, reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<unsigned>(bytes.size()), box.base);
  // Keeps errors to one line: "a\nb\n" becomes "a".
  auto firstLine = [](std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    if (auto nl = s.find('\n'); nl != std::string::npos) s = s.substr(0, nl);
    return s;
  };
  if (!ok) return fail(firstLine(err.empty() ? std::string("not a glTF 2.0 file") : err));
  try {
    AccessorReader reader2(gm);
    readImages(gm, out);
    readMaterials(gm, out);
    readNodes(gm, reader2, out);
  } catch (const Failure& f) {
    return fail(f.reason);
  }
  // tinygltf's own notes about images it could not find are ours said better above.
  (void)warn;
  // Bounds start at the first vertex rather than at zero, so a model away from the origin does not
  // get a box stretched to include it. Without vertices they keep their defaults.
  bool any = false;
  for (const ModelPart& p : out.parts) {
    const Matrix4x4& w = out.nodes[static_cast<std::size_t>(p.node)].world;
    for (const MeshVertex& v : p.mesh.vertices) {
      // Each vertex is moved by its node's world matrix, which fits more tightly than transforming
      // the corners of each part's own box when nodes are rotated.
      Vector3 q = w.multiplyPoint3x4(v.position);
      out.boundsMin = any ? Vector3::Min(out.boundsMin, q) : q;
      out.boundsMax = any ? Vector3::Max(out.boundsMax, q) : q;
      any = true;
    }
  }
  return true;
}

}  // namespace engine
