#pragma once

#include <cstddef>
#include <new>

#include <boost/container/small_vector.hpp>
#include <boost/container/static_vector.hpp>

#include "Framework/Observer.h"

// The observer containers: 16 inline slots growing on the heap; N fixed slots; or at most N
// slots of which only the first is inline and the rest come from the heap when first used (for
// the many variables of a project, which mostly have a single observer).
using ObserverSmallVector = boost::container::small_vector<Observer*, 16>;
template <std::size_t N> using ObserverStaticVector = boost::container::static_vector<Observer*, N>;
template <std::size_t N> class ObserverBoundedVector : public boost::container::small_vector<Observer*, 1>
{
public:
    static constexpr std::size_t max_size() noexcept { return N; }
};

namespace ObserverContainer
{
// A fixed container refuses one more observer with the standard out-of-memory exception and stays
// unchanged.
template <class C> inline void Append(C& container, Observer* observer)
{
    if (container.size() >= container.max_size())
        throw std::bad_alloc();
    container.push_back(observer);
}

template <class C> inline void RemoveFirst(C& container, Observer* observer)
{
    for (auto it = container.begin(); it != container.end(); ++it)
        if (*it == observer)
        {
            container.erase(it);
            return;
        }
}
} // namespace ObserverContainer
