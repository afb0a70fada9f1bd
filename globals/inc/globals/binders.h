#pragma once

#include <type_traits>
#include <utility>

namespace quillon::stl {

// Binders of one object and one member function, named by the member's shape. The
// object is not owned. A virtual member is reached through the object's virtual
// table, as any pointer-to-member call is.

namespace detail {

// Hands an argument on to a member's parameter of type P. A parameter that takes a
// non-const reference receives the very object the argument refers to: the event
// stores pass every argument on as const, but the object is the caller's, which
// gives it to the listener to change (a slave's handle_command(byte_array&)), and
// the caller hands in an object it may change.
template <typename P, typename Argument>
decltype(auto) as_parameter(Argument&& argument) {
    using parameter = std::remove_reference_t<P>;
    if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<parameter>) {
        static_assert(std::is_same_v<parameter, std::decay_t<Argument>> ||
                          std::is_base_of_v<parameter, std::decay_t<Argument>>,
                      "a parameter taking a reference receives an object of its own type");
        return const_cast<parameter&>(static_cast<parameter const&>(argument));
    } else {
        return std::forward<Argument>(argument);
    }
}

}  // namespace detail

template <typename Member>
class bbinder1st;

// Binds `void (C::*)(A)`; the argument is passed on as received, a const one to a
// parameter taking a reference as the object itself.
template <typename C, typename A>
class bbinder1st<void (C::*)(A)> {
public:
    using member_type = void (C::*)(A);
    bbinder1st(member_type member, C* object) : m_member(member), m_object(object) {}
    template <typename Argument>
    void operator()(Argument&& argument) const {
        (m_object->*m_member)(detail::as_parameter<A>(std::forward<Argument>(argument)));
    }

private:
    member_type m_member;
    C* m_object;
};

template <typename Member>
class tbinder1st;

// Binds `void (C::*)(A1, A2)`.
template <typename C, typename A1, typename A2>
class tbinder1st<void (C::*)(A1, A2)> {
public:
    using member_type = void (C::*)(A1, A2);
    tbinder1st(member_type member, C* object) : m_member(member), m_object(object) {}
    template <typename Argument1, typename Argument2>
    void operator()(Argument1&& argument_1, Argument2&& argument_2) const {
        (m_object->*m_member)(detail::as_parameter<A1>(std::forward<Argument1>(argument_1)),
                              detail::as_parameter<A2>(std::forward<Argument2>(argument_2)));
    }

private:
    member_type m_member;
    C* m_object;
};

template <typename Member>
class qbinder1st;

// Binds `void (C::*)(A1, A2, A3)`.
template <typename C, typename A1, typename A2, typename A3>
class qbinder1st<void (C::*)(A1, A2, A3)> {
public:
    using member_type = void (C::*)(A1, A2, A3);
    qbinder1st(member_type member, C* object) : m_member(member), m_object(object) {}
    template <typename Argument1, typename Argument2, typename Argument3>
    void operator()(Argument1&& argument_1, Argument2&& argument_2, Argument3&& argument_3) const {
        (m_object->*m_member)(detail::as_parameter<A1>(std::forward<Argument1>(argument_1)),
                              detail::as_parameter<A2>(std::forward<Argument2>(argument_2)),
                              detail::as_parameter<A3>(std::forward<Argument3>(argument_3)));
    }

private:
    member_type m_member;
    C* m_object;
};

template <typename Member>
class ubinder;

// Binds `void (C::*)()`.
template <typename C>
class ubinder<void (C::*)()> {
public:
    using member_type = void (C::*)();
    ubinder(member_type member, C* object) : m_member(member), m_object(object) {}
    void operator()() const { (m_object->*m_member)(); }

private:
    member_type m_member;
    C* m_object;
};

// Closures: the argument values are bound too, and each call hands the member fresh
// copies, so the bound values never change.

template <typename Member>
class qbinder;

// Binds `void (C::*)(X, Y, Z)` with three argument values.
template <typename C, typename X, typename Y, typename Z>
class qbinder<void (C::*)(X, Y, Z)> {
public:
    using member_type = void (C::*)(X, Y, Z);
    qbinder(member_type member, C* object, std::decay_t<X> argument_1, std::decay_t<Y> argument_2,
            std::decay_t<Z> argument_3)
        : m_member(member),
          m_object(object),
          m_argument_1(std::move(argument_1)),
          m_argument_2(std::move(argument_2)),
          m_argument_3(std::move(argument_3)) {}
    void operator()() const {
        std::decay_t<X> argument_1 = m_argument_1;
        std::decay_t<Y> argument_2 = m_argument_2;
        std::decay_t<Z> argument_3 = m_argument_3;
        (m_object->*m_member)(argument_1, argument_2, argument_3);
    }

private:
    member_type m_member;
    C* m_object;
    std::decay_t<X> m_argument_1;
    std::decay_t<Y> m_argument_2;
    std::decay_t<Z> m_argument_3;
};

template <typename Member>
class fbinder;

// Binds `void (C::*)(W, X, Y, Z)` with four argument values.
template <typename C, typename W, typename X, typename Y, typename Z>
class fbinder<void (C::*)(W, X, Y, Z)> {
public:
    using member_type = void (C::*)(W, X, Y, Z);
    fbinder(member_type member, C* object, std::decay_t<W> argument_1, std::decay_t<X> argument_2,
            std::decay_t<Y> argument_3, std::decay_t<Z> argument_4)
        : m_member(member),
          m_object(object),
          m_argument_1(std::move(argument_1)),
          m_argument_2(std::move(argument_2)),
          m_argument_3(std::move(argument_3)),
          m_argument_4(std::move(argument_4)) {}
    void operator()() const {
        std::decay_t<W> argument_1 = m_argument_1;
        std::decay_t<X> argument_2 = m_argument_2;
        std::decay_t<Y> argument_3 = m_argument_3;
        std::decay_t<Z> argument_4 = m_argument_4;
        (m_object->*m_member)(argument_1, argument_2, argument_3, argument_4);
    }

private:
    member_type m_member;
    C* m_object;
    std::decay_t<W> m_argument_1;
    std::decay_t<X> m_argument_2;
    std::decay_t<Y> m_argument_3;
    std::decay_t<Z> m_argument_4;
};

// Reaches a member object through a getter and calls one of its members:
// applied to an object, calls the getter G on it, then F on what G returned.
// The object is passed at each call; nothing is bound or owned.
template <typename F, typename G>
class unary_compose;

template <typename R, typename V, typename W, typename C>
class unary_compose<R (V::*)(), W* (C::*)()> {
public:
    using member_type = R (V::*)();
    using getter_type = W* (C::*)();
    unary_compose(member_type member, getter_type getter) : m_member(member), m_getter(getter) {}
    R operator()(C* object) const { return ((object->*m_getter)()->*m_member)(); }

private:
    member_type m_member;
    getter_type m_getter;
};

// Deduction guides, so `quillon::stl::bbinder1st binder(&listener::handle, this);` works.
template <typename C, typename A>
bbinder1st(void (C::*)(A), C*) -> bbinder1st<void (C::*)(A)>;
template <typename C, typename A1, typename A2>
tbinder1st(void (C::*)(A1, A2), C*) -> tbinder1st<void (C::*)(A1, A2)>;
template <typename C, typename A1, typename A2, typename A3>
qbinder1st(void (C::*)(A1, A2, A3), C*) -> qbinder1st<void (C::*)(A1, A2, A3)>;
template <typename C>
ubinder(void (C::*)(), C*) -> ubinder<void (C::*)()>;
template <typename C, typename X, typename Y, typename Z, typename... Values>
qbinder(void (C::*)(X, Y, Z), C*, Values...) -> qbinder<void (C::*)(X, Y, Z)>;
template <typename C, typename W, typename X, typename Y, typename Z, typename... Values>
fbinder(void (C::*)(W, X, Y, Z), C*, Values...) -> fbinder<void (C::*)(W, X, Y, Z)>;

}  // namespace quillon::stl
