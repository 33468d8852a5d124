#pragma once
// Any boolean function of three bit vectors whose truth table I is known when
// compiled (bit 4a + 2b + c of I: the result for inputs a, b, c), built from
// the logic operations of a vector type. Included by the kernels that have
// no three-input instruction; internal to each of them.

namespace zelca::core::detail {
namespace {

// Ops: V, Zero(), Ones(), And, Or, Xor, AndNot(a, b) = ~a & b.
template <class Ops>
struct Tern {
  using V = typename Ops::V;
  static V Not(V a) { return Ops::Xor(a, Ops::Ones()); }

  // A function of two inputs: bit 2b + c of T.
  template <int T>
  static V F2(V b, V c) {
    if constexpr (T == 0x0) return Ops::Zero();
    else if constexpr (T == 0xF) return Ops::Ones();
    else if constexpr (T == 0xA) return c;
    else if constexpr (T == 0x5) return Not(c);
    else if constexpr (T == 0xC) return b;
    else if constexpr (T == 0x3) return Not(b);
    else if constexpr (T == 0x8) return Ops::And(b, c);
    else if constexpr (T == 0xE) return Ops::Or(b, c);
    else if constexpr (T == 0x6) return Ops::Xor(b, c);
    else if constexpr (T == 0x9) return Not(Ops::Xor(b, c));
    else if constexpr (T == 0x4) return Ops::AndNot(c, b);
    else if constexpr (T == 0x2) return Ops::AndNot(b, c);
    else if constexpr (T == 0x1) return Not(Ops::Or(b, c));
    else if constexpr (T == 0x7) return Not(Ops::And(b, c));
    else if constexpr (T == 0xB) return Not(Ops::AndNot(c, b));
    else return Not(Ops::AndNot(b, c));  // 0xD
  }

  // Shannon on a: the low nibble is the function for a = 0, the high one for a = 1.
  template <int I>
  static V F3(V a, V b, V c) {
    constexpr int lo = I & 15;
    constexpr int hi = I >> 4;
    if constexpr (lo == hi) return F2<lo>(b, c);
    else if constexpr (lo == 0) return Ops::And(a, F2<hi>(b, c));
    else if constexpr (hi == 0) return Ops::AndNot(a, F2<lo>(b, c));
    else if constexpr (hi == 15) return Ops::Or(a, F2<lo>(b, c));
    else if constexpr (lo == 15) return Ops::Or(Not(a), F2<hi>(b, c));
    else if constexpr ((lo ^ hi) == 15) return Ops::Xor(a, F2<lo>(b, c));
    else {
      const V l = F2<lo>(b, c);
      return Ops::Xor(l, Ops::And(a, Ops::Xor(F2<hi>(b, c), l)));
    }
  }
};

}  // namespace
}  // namespace zelca::core::detail
