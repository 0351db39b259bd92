#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class GraphElement;

enum PinDirection
{
    PD_Input = 0,
    PD_Output = 1
};

// One end of a connection between two elements. An input follows its first connection; an output
// may feed any number of inputs. Connections are plain references; the owning element deletes the
// pin. Engine thread only.
class Pin
{
public:
    Pin(GraphElement& owner, PinDirection direction) : owner_(owner), direction_(direction) {}
    virtual ~Pin() = default;
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    virtual void Close() = 0;

    // False, and nothing changed, unless input is an input pin and output an output pin.
    static bool Connect(Pin& input, Pin& output);

    Pin* GetConnection() const { return connections_.empty() ? nullptr : connections_.front(); }
    // Both append; neither replaces an earlier connection.
    void addConnection(Pin& pin)
    {
        connections_.push_back(&pin);
        ConnectionsChanged();
    }
    void setConnection(Pin& pin)
    {
        connections_.push_back(&pin);
        ConnectionsChanged();
    }

    // Moves on whenever any pin gains a connection or an element a pin, so that what an element
    // worked out from its connections can be kept while this stays the same.
    static uint64_t ConnectionGeneration() { return generation_.load(std::memory_order_relaxed); }
    static void ConnectionsChanged() { generation_.fetch_add(1, std::memory_order_relaxed); }

    GraphElement& GetOwner() const { return owner_; }
    PinDirection GetDirection() const { return direction_; }
    const std::vector<Pin*>& GetConnections() const { return connections_; }

private:
    GraphElement& owner_;
    const PinDirection direction_;
    std::vector<Pin*> connections_; // not owned, in connection order
    static std::atomic<uint64_t> generation_;
};
