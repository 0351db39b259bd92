#pragma once

#include <vector>

// A polynomial with double coefficients in ascending powers, for filter design. Plain value
// semantics: results are new values, operands are left alone.
class Polynom
{
public:
    Polynom() = default; // the empty polynomial, degree -1
    // degree + 1 coefficients, zeros when none are given; a negative degree makes it empty.
    Polynom(int degree, const double* coefficients);
    Polynom(std::initializer_list<double> coefficients);

    void init(int degree, const double* coefficients);
    int degree() const { return static_cast<int>(coefficients_.size()) - 1; }
    const double* coefficients() const { return coefficients_.data(); }
    double operator[](int k) const { return coefficients_[static_cast<std::size_t>(k)]; }
    double& operator[](int k) { return coefficients_[static_cast<std::size_t>(k)]; }

    Polynom operator+(const Polynom& other) const;
    Polynom operator-(const Polynom& other) const;
    Polynom operator*(const Polynom& other) const;
    friend Polynom operator*(double factor, const Polynom& p);
    Polynom& operator+=(const Polynom& other);
    Polynom& operator-=(const Polynom& other);
    Polynom& operator*=(const Polynom& other);
    Polynom& operator*=(double factor);
    Polynom& operator=(double constant);

    // Raises the degree to n with zero coefficients (nothing when already at least n).
    void expand(int n);
    // Drops the constant coefficient and shifts the others down one power.
    void reduce();

private:
    std::vector<double> coefficients_;
};
