#pragma once

#include "Graph/RUDElement.h"

class SubGraphElement;

// Output = input A's texture when selectAPin(), else input B's. Only the input it hands on is
// pulled: a layer's own picture (source and effect) is then made without pulling the layers
// below, so every effect pass is drawn before the blenders open their batch.
class RUDSwitcher : public RUDElement
{
public:
    RUDSwitcher(Layer& layer, const wchar_t* name);
    bool PullsInput(const Pin&) override { return false; }
    void ProcessFrame() override;
    // The layer copy has a visual source and its movie has not finished.
    virtual bool selectAPin();
    RUDSharedBitmapPin* GetPinInA() const { return inA_; }
    RUDSharedBitmapPin* GetPinInB() const { return inB_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }

private:
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* inA_;
    RUDSharedBitmapPin* inB_;
};

// A switcher whose choice is set from outside.
class RUDAltSwitcher : public RUDSwitcher
{
public:
    explicit RUDAltSwitcher(Layer& layer) : RUDSwitcher(layer, L"RUDAltSwitcher") {}
    // Both inputs, as every element does: the deck B chain on its A input has no other reader.
    bool PullsInput(const Pin&) override { return true; }
    bool selectAPin() override { return selectA_; }
    void SelectPinA(bool selectA) { selectA_ = selectA; }

private:
    bool selectA_ = true;
};

// Both outputs carry the input's texture.
class RUDTee : public RUDElement
{
public:
    RUDTee(Layer& layer, const wchar_t* name);
    void ProcessFrame() override;
    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOutA() const { return outA_; }
    RUDSharedBitmapPin* GetPinOutB() const { return outB_; }

private:
    RUDSharedBitmapPin* outA_;
    RUDSharedBitmapPin* outB_;
    RUDSharedBitmapPin* in_;
};

class RUDMappingTee : public RUDTee
{
public:
    explicit RUDMappingTee(Layer& layer) : RUDTee(layer, L"RUDMappingTee") {}
};

class RUDAltTee : public RUDTee
{
public:
    explicit RUDAltTee(Layer& layer) : RUDTee(layer, L"RUDAltTee") {}
};

// The end of a layer's chain: passes its input on, except that a layer whose picture goes to its
// own render-layer output in display output mode 1 hands a transparent picture to the layer above.
class RUDTerminator : public RUDElement
{
public:
    RUDTerminator(Layer& layer, const std::wstring& name, const int* displayOutputMode);
    void ProcessFrame() override;
    RUDSharedBitmapPin* GetPinIn() const { return in_; }
    RUDSharedBitmapPin* GetPinOut() const { return out_; }

private:
    RUDSharedBitmapPin* out_;
    RUDSharedBitmapPin* in_;
    const int* displayOutputMode_;
};

// The main graph's terminal element: its input is the top layer's composite.
class RUDMainOutElement : public GraphElement
{
public:
    RUDMainOutElement();
    bool Init(GraphInitParams& params) override;
    void Close() override { ClosePins(); }
    bool Start(double&) override { return true; }
    void Stop() override {}
    void BeforeFrame(double&) override {}
    void ProcessFrame() override {}
    void AfterFrame() override {}
    bool IsTerminal() override { return true; }
    RUDSharedBitmapPin* GetPin() const { return in_; }

private:
    RUDSharedBitmapPin* in_;
};

// Joins a pin inside a layer's sub-graph to the sub-graph's boundary. The boundary pin belongs to
// the sub-graph as far as the outer graph sees it (its owner is the layer element, so a pull from
// outside runs the whole layer); the connector carries it in its own pin list and deletes it.
// An input connector pulls, through its boundary pin, the layer element below.
class RUDSharedSubGraphConnector : public GraphElement
{
public:
    RUDSharedSubGraphConnector(SubGraphElement& owner, RUDSharedBitmapPin& inner, PinDirection direction);
    bool Init(GraphInitParams& params) override;
    void Close() override { ClosePins(); }
    bool Start(double&) override { return true; }
    void Stop() override {}
    void BeforeFrame(double&) override {}
    void ProcessFrame() override;
    void AfterFrame() override {}
    bool IsTerminal() override { return direction_ == PD_Output; }
    // The sub-graph's side of the connector.
    RUDSharedBitmapPin* GetBoundaryPin() const { return direction_ == PD_Output ? out_ : in_; }

private:
    PinDirection direction_;
    RUDSharedBitmapPin* in_;
    RUDSharedBitmapPin* out_;
};
