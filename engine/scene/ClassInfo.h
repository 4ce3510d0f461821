#pragma once
// Run-time class descriptions of components: the factory, the designer fields (one table that
// both loads and saves them) and the operations that can be called by name.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

namespace engine {

class Collider;
class Component;
struct Collision;
class Node;

/// Argument of a message or a by-name call.
using MessageArg = std::variant<std::monostate, float, int, bool, std::string>;

enum class FieldKind { Float, Int, Bool, String, Vector3, Color, Enum, NodeRef, ComponentRef, Asset, Array };
enum class AssetType { AudioClip, Texture, Material, Model, Other };

/// A reference to an asset by name (an audio clip, a texture, a material).
struct AssetRef {
  std::string name;
  bool empty() const { return name.empty(); }
  bool operator==(const AssetRef&) const = default;
};

const char* fieldKindName(FieldKind kind);

/// How to reach one value of a field (or of an array element) through a type-erased address.
struct ValueInfo {
  FieldKind kind = FieldKind::Float;
  std::vector<std::pair<std::string, int>> enumNames;  ///< Enum: names and values
  std::string refClass;                                 ///< ComponentRef: class name
  AssetType assetType = AssetType::Other;               ///< Asset
  std::function<int(const void*)> enumGet;
  std::function<void(void*, int)> enumSet;
  std::function<Component*(const void*)> componentGet;
  /// False when the component is not of the field's class.
  std::function<bool(void*, Component*)> componentSet;
  std::function<void(void*, const void*)> copy;
  std::function<bool(const void*, const void*)> equal;
  /// Int and Float: the numbers a file may give; the scene reader refuses others.
  double minValue = -std::numeric_limits<double>::infinity();
  double maxValue = std::numeric_limits<double>::infinity();
};

struct FieldInfo {
  std::string name;
  ValueInfo value;                  ///< for an Array: value.kind == Array, element below
  std::shared_ptr<ValueInfo> element;
  std::function<void*(Component&)> address;
  // Array operations on the array's address.
  std::function<std::size_t(const void*)> arraySize;
  std::function<void(void*, std::size_t)> arrayResize;
  std::function<void*(void*, std::size_t)> arrayElement;

  FieldKind kind() const { return value.kind; }
  /// Bounds a number field (each element of an array field) to [lo, hi].
  FieldInfo& within(double lo, double hi) {
    ValueInfo& v = element ? *element : value;
    v.minValue = lo;
    v.maxValue = hi;
    return *this;
  }
  const void* addressOf(const Component& c) const { return address(const_cast<Component&>(c)); }
};

struct MethodInfo {
  enum class Takes { Nothing, Number, Text };
  std::string name;
  std::function<void(Component&, const MessageArg&)> call;
  Takes takes = Takes::Nothing;
  /// A text to an operation on a number (or a number to one on a text) would silently read 0
  /// or ""; such a call is refused. No argument reads the default; an operation that takes
  /// nothing ignores any.
  bool accepts(const MessageArg& a) const {
    if (takes == Takes::Number) return !std::holds_alternative<std::string>(a);
    if (takes == Takes::Text) return std::holds_alternative<std::monostate>(a) || std::holds_alternative<std::string>(a);
    return true;
  }
};

class ClassInfo {
 public:
  /// The per-frame operations and contact callbacks a class has its own code for: the frame
  /// phases and the physics' contact delivery call only those.
  enum Phase : unsigned {
    kFixedUpdate = 1,
    kUpdate = 2,
    kLateUpdate = 4,
    kOnGUI = 8,
    kOnTriggerEnter = 16,
    kOnTriggerStay = 32,
    kOnTriggerExit = 64,
    kOnCollisionEnter = 128,
    kOnCollisionStay = 256,
    kOnCollisionExit = 512,
    kAllPhases = 1023
  };
  std::string name;
  const ClassInfo* base = nullptr;
  /// The class registered with this info; an instance of another (a subclass that did not
  /// register itself) is called in every phase.
  const std::type_info* type = nullptr;
  unsigned phases = kAllPhases;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;

  const FieldInfo* findField(std::string_view field) const;
  const MethodInfo* findMethod(std::string_view method) const;
};

/// Every component class registers here once, by its plain class name.
class ComponentRegistry {
 public:
  static const ClassInfo* find(std::string_view name);
  static std::vector<const ClassInfo*> all();
  static ClassInfo& add(std::string name);

  template <class T>
  static const ClassInfo& define(const char* name);
};

namespace detail {
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
}  // namespace detail

template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  /// A designer field; its default is what the constructor gives.
  template <class C, class M>
  FieldInfo& field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "field of another class");
    FieldInfo f;
    f.name = std::move(name);
    f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
    describeField<M>(f);
    if (f.value.kind == FieldKind::ComponentRef && f.value.refClass.empty()) f.value.refClass = info_.name;
    info_.fields.push_back(std::move(f));
    return info_.fields.back();
  }

  /// An enumeration field stored as its int value and saved by name.
  template <class C, class E>
  FieldInfo& field(std::string name, E C::*member, std::vector<std::pair<std::string, int>> names)
    requires std::is_enum_v<E>
  {
    FieldInfo& f = field(std::move(name), member);
    f.value.enumNames = std::move(names);
    return f;
  }
  template <class C, class E>
  FieldInfo& field(std::string name, std::vector<E> C::*member, std::vector<std::pair<std::string, int>> names)
    requires std::is_enum_v<E>
  {
    FieldInfo& f = field(std::move(name), member);
    f.element->enumNames = std::move(names);
    return f;
  }

  /// An asset reference field.
  template <class C>
  FieldInfo& asset(std::string name, AssetRef C::*member, AssetType type) {
    FieldInfo& f = field(std::move(name), member);
    f.value.assetType = type;
    return f;
  }
  template <class C>
  FieldInfo& asset(std::string name, std::vector<AssetRef> C::*member, AssetType type) {
    FieldInfo& f = field(std::move(name), member);
    f.element->assetType = type;
    return f;
  }

  /// An operation callable by name (messages, scheduled calls, bound buttons).
  template <class C>
  void method(std::string name, void (C::*fn)()) {
    info_.methods.push_back({std::move(name), [fn](Component& c, const MessageArg&) { (static_cast<T&>(c).*fn)(); }});
  }
  /// An operation made of code rather than a member (a family of numbered buttons).
  void method(std::string name, std::function<void(T&)> fn) {
    info_.methods.push_back({std::move(name), [fn = std::move(fn)](Component& c, const MessageArg&) { fn(static_cast<T&>(c)); }});
  }
  template <class C, class A>
  void method(std::string name, void (C::*fn)(A)) {
    using Arg = std::decay_t<A>;
    constexpr MethodInfo::Takes takes = std::is_arithmetic_v<Arg> ? MethodInfo::Takes::Number
                                        : std::is_same_v<Arg, std::string> ? MethodInfo::Takes::Text
                                                                           : MethodInfo::Takes::Nothing;
    info_.methods.push_back({std::move(name), [fn](Component& c, const MessageArg& a) {
                               Arg v{};
                               if (const Arg* p = std::get_if<Arg>(&a)) v = *p;
                               else if constexpr (std::is_arithmetic_v<Arg>) {
                                 if (const float* pf = std::get_if<float>(&a)) v = fromFloat<Arg>(*pf);
                                 else if (const int* pi = std::get_if<int>(&a)) v = static_cast<Arg>(*pi);
                                 else if (const bool* pb = std::get_if<bool>(&a)) v = static_cast<Arg>(*pb);
                               }
                               (static_cast<T&>(c).*fn)(v);
                             },
                             takes});
  }

 private:
  // A float argument outside an integer operation's range (or NaN) must not be cast as it is.
  template <class Arg>
  static Arg fromFloat(float f) {
    if constexpr (std::is_integral_v<Arg> && !std::is_same_v<Arg, bool>) {
      if (std::isnan(f)) return Arg{};
      const double lo = static_cast<double>(std::numeric_limits<Arg>::min());
      const double hi = static_cast<double>(std::numeric_limits<Arg>::max());
      return static_cast<Arg>(std::clamp(static_cast<double>(f), lo, hi));
    } else {
      return static_cast<Arg>(f);
    }
  }

  template <class M>
  static void describeValue(ValueInfo& v) {
    v.copy = [](void* d, const void* s) { *static_cast<M*>(d) = *static_cast<const M*>(s); };
    if constexpr (std::is_same_v<M, float>) {
      v.kind = FieldKind::Float;
    } else if constexpr (std::is_same_v<M, bool>) {
      v.kind = FieldKind::Bool;
    } else if constexpr (std::is_same_v<M, int>) {
      v.kind = FieldKind::Int;
    } else if constexpr (std::is_same_v<M, std::string>) {
      v.kind = FieldKind::String;
    } else if constexpr (std::is_same_v<M, Vector3>) {
      v.kind = FieldKind::Vector3;
    } else if constexpr (std::is_same_v<M, Color>) {
      v.kind = FieldKind::Color;
    } else if constexpr (std::is_same_v<M, AssetRef>) {
      v.kind = FieldKind::Asset;
    } else if constexpr (std::is_enum_v<M>) {
      v.kind = FieldKind::Enum;
      v.enumGet = [](const void* p) { return static_cast<int>(*static_cast<const M*>(p)); };
      v.enumSet = [](void* p, int x) { *static_cast<M*>(p) = static_cast<M>(x); };
    } else if constexpr (detail::IsRef<M>::value) {
      using Target = typename detail::IsRef<M>::Target;
      if constexpr (std::is_same_v<Target, Node>) {
        v.kind = FieldKind::NodeRef;
      } else {
        static_assert(std::is_base_of_v<Component, Target>, "Ref fields point at nodes or components");
        v.kind = FieldKind::ComponentRef;
        // A field of the class being described (a partner of the same kind) takes its name
        // from field(): asking the class for it here would recurse into its own definition.
        if constexpr (!std::is_same_v<Target, T>) v.refClass = Target::staticClass().name;
        v.componentGet = [](const void* p) -> Component* { return static_cast<const M*>(p)->get(); };
        v.componentSet = [](void* p, Component* c) {
          if (!c) {
            static_cast<M*>(p)->reset();
            return true;
          }
          auto* t = dynamic_cast<Target*>(c);
          if (!t) return false;
          static_cast<M*>(p)->reset(t);
          return true;
        };
      }
    } else {
      static_assert(sizeof(M) == 0, "unsupported designer field type");
    }
    if constexpr (!detail::IsRef<M>::value) {
      v.equal = [](const void* a, const void* b) { return *static_cast<const M*>(a) == *static_cast<const M*>(b); };
    } else {
      v.equal = [](const void* a, const void* b) {
        return static_cast<const M*>(a)->raw() == static_cast<const M*>(b)->raw();
      };
    }
  }

  template <class M>
  static void describeField(FieldInfo& f) {
    if constexpr (detail::IsVector<M>::value) {
      using E = typename detail::IsVector<M>::Element;
      static_assert(!detail::IsVector<E>::value, "arrays of arrays are not designer fields");
      f.value.kind = FieldKind::Array;
      f.value.copy = [](void* d, const void* s) { *static_cast<M*>(d) = *static_cast<const M*>(s); };
      f.element = std::make_shared<ValueInfo>();
      describeValue<E>(*f.element);
      f.arraySize = [](const void* p) { return static_cast<const M*>(p)->size(); };
      f.arrayResize = [](void* p, std::size_t n) { static_cast<M*>(p)->resize(n); };
      f.arrayElement = [](void* p, std::size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
      auto elem = f.element;
      f.value.equal = [elem](const void* a, const void* b) {
        const M& x = *static_cast<const M*>(a);
        const M& y = *static_cast<const M*>(b);
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
          if (!elem->equal(&x[i], &y[i])) return false;
        return true;
      };
    } else {
      describeValue<M>(f.value);
    }
  }

  ClassInfo& info_;
};

namespace detail {
template <class T>
concept HasDescribe = requires(ClassBuilder<T>& b) { T::describe(b); };
template <class T>
concept HasBase = requires { typename T::BaseComponent; };
}  // namespace detail

/// The phases whose operation T (or a base between it and Component) overrides: a name that T
/// does not redeclare is found in Component, with Component's member type.
template <class T>
constexpr unsigned phasesOf() {
  unsigned p = 0;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) p |= ClassInfo::kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) p |= ClassInfo::kUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) p |= ClassInfo::kLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::OnGUI), void (Component::*)()>) p |= ClassInfo::kOnGUI;
  using OnTrigger = void (Component::*)(Collider&);
  using OnCollision = void (Component::*)(const Collision&);
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), OnTrigger>) p |= ClassInfo::kOnTriggerEnter;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), OnTrigger>) p |= ClassInfo::kOnTriggerStay;
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), OnTrigger>) p |= ClassInfo::kOnTriggerExit;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter), OnCollision>) p |= ClassInfo::kOnCollisionEnter;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionStay), OnCollision>) p |= ClassInfo::kOnCollisionStay;
  if constexpr (!std::is_same_v<decltype(&T::OnCollisionExit), OnCollision>) p |= ClassInfo::kOnCollisionExit;
  return p;
}

template <class T>
const ClassInfo& ComponentRegistry::define(const char* name) {
  ClassInfo& info = add(name);
  info.type = &typeid(T);
  info.phases = phasesOf<T>();
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  if constexpr (detail::HasBase<T>) {
    using B = typename T::BaseComponent;
    info.base = &B::staticClass();
  }
  if constexpr (detail::HasDescribe<T>) {
    ClassBuilder<T> b(info);
    T::describe(b);
  }
  return info;
}

}  // namespace engine

#define ENGINE_CAT_IMPL(a, b) a##b
#define ENGINE_CAT(a, b) ENGINE_CAT_IMPL(a, b)

/// In the class body: run-time class support. `describe(engine::ClassBuilder<T>&)` is optional.
#define ENGINE_COMPONENT(T)                                                   \
 public:                                                                      \
  static const ::engine::ClassInfo& staticClass();                           \
  const ::engine::ClassInfo& classInfo() const override { return staticClass(); } \
                                                                              \
 private:

/// In the class's .cpp, inside its namespace: registers the class under its plain name.
#define ENGINE_REGISTER_COMPONENT(T)                                          \
  const ::engine::ClassInfo& T::staticClass() {                               \
    static const ::engine::ClassInfo& info = ::engine::ComponentRegistry::define<T>(#T); \
    return info;                                                              \
  }                                                                           \
  [[maybe_unused]] static const ::engine::ClassInfo& ENGINE_CAT(kRegistered_, T) = T::staticClass();
