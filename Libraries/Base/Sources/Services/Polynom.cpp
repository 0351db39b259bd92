/*
 * Polynomial arithmetic on a vector in which index k holds the coefficient of the k-th power. The
 * binary operators copy the left operand and apply the compound ones, which hold the actual
 * arithmetic. The degree follows from the vector's size, so leading zeros count and are not
 * trimmed.
 */
#include "Services/Polynom.h"

Polynom::Polynom(int degree, const double* coefficients)
{
    init(degree, coefficients);
}

Polynom::Polynom(std::initializer_list<double> coefficients) : coefficients_(coefficients) {}

void Polynom::init(int degree, const double* coefficients)
{
    coefficients_.clear();
    if (degree < 0)
        return;
    coefficients_.assign(static_cast<std::size_t>(degree) + 1, 0.0);
    if (coefficients)
        for (int k = 0; k <= degree; ++k)
            coefficients_[static_cast<std::size_t>(k)] = coefficients[k];
}

Polynom Polynom::operator+(const Polynom& other) const
{
    Polynom result(*this);
    return result += other;
}

Polynom Polynom::operator-(const Polynom& other) const
{
    Polynom result(*this);
    return result -= other;
}

Polynom Polynom::operator*(const Polynom& other) const
{
    Polynom result(*this);
    return result *= other;
}

Polynom operator*(double factor, const Polynom& p)
{
    Polynom result(p);
    return result *= factor;
}

Polynom& Polynom::operator+=(const Polynom& other)
{
    // Widened first, so that each index of other exists here too. Terms that cancel stay as zeros:
    // subtracting a polynomial of degree 2 from itself leaves degree 2.
    expand(other.degree());
    for (int k = 0; k <= other.degree(); ++k)
        (*this)[k] += other[k];
    return *this;
}

Polynom& Polynom::operator-=(const Polynom& other)
{
    expand(other.degree());
    for (int k = 0; k <= other.degree(); ++k)
        (*this)[k] -= other[k];
    return *this;
}

Polynom& Polynom::operator*=(const Polynom& other)
{
    // An empty operand makes the product empty, not a zero constant.
    if (degree() < 0 || other.degree() < 0)
    {
        coefficients_.clear();
        return *this;
    }
    // Built apart because both operands are read throughout, which also makes p *= p come out
    // right. (1 + 2x)(3 + x) gives 3, 7, 2.
    std::vector<double> product(static_cast<std::size_t>(degree() + other.degree() + 1), 0.0);
    for (int i = 0; i <= degree(); ++i)
        for (int j = 0; j <= other.degree(); ++j)
            product[static_cast<std::size_t>(i + j)] += (*this)[i] * other[j];
    coefficients_.swap(product);
    return *this;
}

Polynom& Polynom::operator*=(double factor)
{
    for (double& c : coefficients_)
        c *= factor;
    return *this;
}

Polynom& Polynom::operator=(double constant)
{
    coefficients_.assign(1, constant);
    return *this;
}

void Polynom::expand(int n)
{
    if (degree() < n)
        coefficients_.resize(static_cast<std::size_t>(n) + 1, 0.0);
}

void Polynom::reduce()
{
    // A lone constant leaves the empty polynomial; 5 + 3x + 2x^2 becomes 3 + 2x.
    if (degree() <= 0)
    {
        coefficients_.clear();
        return;
    }
    coefficients_.erase(coefficients_.begin());
}
