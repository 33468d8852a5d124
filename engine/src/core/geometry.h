#pragma once
// The kernels' view of a universe's shape (kernel.h's Geometry) with the
// tables it points into.
#include <vector>

#include "engine/universe.h"
#include "kernel.h"

namespace zelca::core::detail {

class Shape {
 public:
  Shape(int32_t rows, int32_t cols, Topology topology);
  Shape(const Shape&) = delete;
  Shape& operator=(const Shape&) = delete;

  const Geometry& geometry() const { return g_; }
  bool Fits(const Universe& u) const {
    return u.rows() == g_.rows && u.cols() == g_.cols && (u.topology() == Topology::kTorus) == g_.torus;
  }
  // Rows in a vector's lanes: 2 (a stride of 4 words) or 1.
  int rows_per_vector() const { return g_.stride == 4 ? 2 : 1; }
  // Vectors a row group (the rows of one vector) spans: 1 or `chunks`.
  int vectors_per_group() const { return g_.chunks; }

 private:
  Geometry g_;
  std::vector<uint64_t> words_;
  std::vector<uint8_t> kmasks_;
  std::vector<uint64_t> narrow_;
};

}  // namespace zelca::core::detail
