#pragma once
// Run-time class information: a class name, its base, an optional factory and
// a serialization schema. Settings clones, address books, document templates
// and diagnostics find and create classes by these records.

#include <string_view>

namespace rtti {

class Object;

struct Class {
    const char* name;
    const Class* base;
    Object* (*factory)();  // null when the class is not creatable
    int schema;

    bool isDerivedFrom(const Class* other) const;
    Object* create() const { return factory ? factory() : nullptr; }
};

// The common base of every class with run-time class information.
class Object {
public:
    virtual ~Object() = default;
    virtual const Class* GetRuntimeClass() const;
    bool IsKindOf(const Class* cls) const;

    static const Class s_runtimeClass;
    static const Class* staticClass() { return &s_runtimeClass; }
};

// Looks a registered class up by its exact name; null when unknown.
const Class* find(std::string_view name);
// Creates an instance of the named class; null when unknown or not creatable.
Object* create(std::string_view name);

namespace detail {
struct Registrar {
    explicit Registrar(const Class* cls);
};
template <class T>
Object* make() { return new T(); }
}  // namespace detail

}  // namespace rtti

#define QM_RUNTIME_CLASS(C) (C::staticClass())

#define QM_DECLARE_CLASS(C)                                               \
public:                                                                   \
    static const ::rtti::Class s_runtimeClass;                            \
    static const ::rtti::Class* staticClass() { return &s_runtimeClass; } \
    const ::rtti::Class* GetRuntimeClass() const override;                \
                                                                          \
private:

// creatable: true when the class has a public default constructor that
// rtti may call; schema: the serialization schema (0 when not serialized).
#define QM_IMPLEMENT_CLASS(C, Base, creatable, schema)                                         \
    const ::rtti::Class C::s_runtimeClass{#C, Base::staticClass(),                             \
                                          ::rtti::detail::factoryFor<C, creatable>(), schema}; \
    const ::rtti::Class* C::GetRuntimeClass() const { return &s_runtimeClass; }                \
    static const ::rtti::detail::Registrar qmRegistrar##C(&C::s_runtimeClass);

namespace rtti::detail {
template <class T, bool creatable>
constexpr Object* (*factoryFor())() {
    if constexpr (creatable)
        return &make<T>;
    else
        return nullptr;
}
}  // namespace rtti::detail
