#pragma once

namespace globals::functional {

// Listener callbacks of four fixed shapes. A store holds them without knowing the
// listener's class; destroyed() switches one off for good, so a store can drop or
// replace it while a walk still holds the entry: call() then does nothing.
// An argument type may be a reference (unary<byte_array&>): `A const&` is then that
// reference and the listener receives the caller's object itself.

// What every shape is: a store can switch a functor off and delete it without
// knowing its shape, so one kind of map holds them all. Only the code that calls a
// functor casts it back to the shape it was stored as.
class functor {
public:
    virtual void destroyed() const = 0;
    virtual ~functor() = default;
};

template <typename A>
class unary : public functor {
public:
    virtual void call(A const& argument) const = 0;
};

template <typename A1, typename A2>
class binary : public functor {
public:
    virtual void call(A1 const& argument_1, A2 const& argument_2) const = 0;
};

template <typename A1, typename A2, typename A3>
class ternary : public functor {
public:
    virtual void call(A1 const& argument_1, A2 const& argument_2, A3 const& argument_3) const = 0;
};

class generator : public functor {
public:
    virtual void call() const = 0;
};

// The helpers put a binder (quillon::stl) behind one of the shapes above.

template <typename B, typename A>
class unary_helper : public unary<A> {
public:
    explicit unary_helper(B const& binder) : m_binder(binder) {}
    void call(A const& argument) const override {
        if (!m_destroyed) {
            m_binder(argument);
        }
    }
    void destroyed() const override { m_destroyed = true; }

private:
    B m_binder;
    mutable bool m_destroyed = false;
};

template <typename B, typename A1, typename A2>
class binary_helper : public binary<A1, A2> {
public:
    explicit binary_helper(B const& binder) : m_binder(binder) {}
    void call(A1 const& argument_1, A2 const& argument_2) const override {
        if (!m_destroyed) {
            m_binder(argument_1, argument_2);
        }
    }
    void destroyed() const override { m_destroyed = true; }

private:
    B m_binder;
    mutable bool m_destroyed = false;
};

template <typename B, typename A1, typename A2, typename A3>
class ternary_helper : public ternary<A1, A2, A3> {
public:
    explicit ternary_helper(B const& binder) : m_binder(binder) {}
    void call(A1 const& argument_1, A2 const& argument_2, A3 const& argument_3) const override {
        if (!m_destroyed) {
            m_binder(argument_1, argument_2, argument_3);
        }
    }
    void destroyed() const override { m_destroyed = true; }

private:
    B m_binder;
    mutable bool m_destroyed = false;
};

template <typename B>
class generator_helper : public generator {
public:
    explicit generator_helper(B const& binder) : m_binder(binder) {}
    void call() const override {
        if (!m_destroyed) {
            m_binder();
        }
    }
    void destroyed() const override { m_destroyed = true; }

private:
    B m_binder;
    mutable bool m_destroyed = false;
};

}  // namespace globals::functional
