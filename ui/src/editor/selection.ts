// The selection of one floor: the element nodes attached to its transform handle, their selected
// look, the handle's anchors by what is selected, and what the property editor is told to show.

import type Konva from 'konva';
import type { Dimension, Floor, Locator, Picture } from '../project/document';
import { DimensionShape } from './dimension-shape';
import type { EditorStage, FloorLayers } from './editor-stage';

export type EditType = 'locator' | 'image' | 'dimension';

export function editTypeOf(node: Konva.Node): EditType | undefined {
  const type = node.getAttr('editType');
  return type === 'locator' || type === 'image' || type === 'dimension' ? type : undefined;
}

/** The element node holding a hit shape: the shape itself or its nearest ancestor named "editable". */
export function elementOf(shape: Konva.Node | null | undefined): Konva.Node | undefined {
  if (!shape) return undefined;
  if (shape.hasName('editable')) return shape;
  return shape.findAncestor('.editable') ?? undefined;
}

interface Anchors {
  rotate: boolean;
  resize: boolean;
  border: boolean;
}

/**
 * A locked locator or picture: the stage never moves it, and a band may start on it. Dimensions
 * never move as a whole and count as not locked.
 */
export function isLockedNode(node: Konva.Node): boolean {
  const type = editTypeOf(node);
  return (type === 'locator' || type === 'image') && !node.draggable();
}

export class FloorSelection {
  private pending: ReturnType<typeof setTimeout> | undefined;
  /** What is selected, in selection order; the handle holds only what a group drag may move. */
  private selected: Konva.Node[] = [];

  constructor(
    private readonly project: EditorStage,
    private readonly floor: Floor,
    private readonly layers: FloorLayers,
  ) {
    const transformer = layers.transformer;
    transformer.on('transformend', () => {
      clearTimeout(this.pending);
      this.pending = setTimeout(() => this.update(this.nodes()), 50);
    });
    transformer.on('dragend', () => this.update(this.nodes()));
  }

  nodes(): Konva.Node[] {
    // A node removed from the floor (deleted, or taken away by undo) is no longer selected.
    this.selected = this.selected.filter((n) => n.getParent());
    return [...this.selected];
  }

  isSelected(node: Konva.Node): boolean {
    return this.nodes().includes(node);
  }

  select(nodes: Konva.Node[]): void {
    this.unselectAll();
    this.selected = [...nodes];
    this.attach();
    for (const node of nodes) setSelectedLook(node, true);
    this.update(nodes);
  }

  /**
   * Puts the selection on the transform handle. A group drag moves every node on the handle, so a
   * group holds only the nodes that can move (locked items and dimensions stay where they are); a
   * selection of which nothing can move is shown on the handle whole.
   */
  private attach(): void {
    const movable = this.selected.length > 1 ? this.selected.filter((n) => n.draggable()) : [];
    this.layers.transformer.nodes(movable.length ? movable : this.selected);
  }

  unselectAll(): void {
    for (const node of this.nodes()) setSelectedLook(node, false);
    this.selected = [];
    this.layers.transformer.nodes([]);
  }

  /** Detaches everything without touching the property editor. */
  detach(): void {
    this.unselectAll();
  }

  destroy(): void {
    clearTimeout(this.pending);
    this.unselectAll();
  }

  /** Anchors of the transform handle and what the property editor shows for a selection. */
  update(nodes: Konva.Node[]): void {
    this.attach();
    const anchors = this.announce(nodes);
    const locked = nodes.some((n) => !n.draggable());
    const transformer = this.layers.transformer;
    transformer.rotateEnabled(anchors.rotate && !locked);
    transformer.resizeEnabled(anchors.resize && !locked);
    transformer.borderEnabled(anchors.border);
    transformer.forceUpdate();
    this.layers.layer.batchDraw();
  }

  private announce(nodes: Konva.Node[]): Anchors {
    const bus = this.project.env.bus;
    const types = new Set(nodes.map(editTypeOf));
    const off = { rotate: false, resize: false, border: false };
    if (nodes.length === 0) {
      bus.emit('TITLEBAR_EDIT', 'floor', this.project.floor);
      return off;
    }
    if (types.size > 1) {
      bus.emit('TITLEBAR_EDIT', 'multiTypes');
      return { ...off, border: true };
    }
    const ids = nodes.map((n) => n.id());
    const [type] = types;
    if (type === 'locator') {
      const locators = ids.map((id) => this.floor.locators.find((l) => l.id === id)).filter((l): l is Locator => !!l);
      if (nodes.length === 1) {
        if (locators[0]) bus.emit('TITLEBAR_EDIT', 'locator', locators[0]);
        return { rotate: true, resize: false, border: true };
      }
      if (locators.length) bus.emit('TITLEBAR_EDIT', 'locators', locators);
      else bus.emit('TITLEBAR_EDIT', 'none');
      return { ...off, border: true };
    }
    if (type === 'image') {
      const pictures = ids.map((id) => this.floor.images.find((p) => p.id === id)).filter((p): p is Picture => !!p);
      if (nodes.length === 1) {
        if (pictures[0]) bus.emit('TITLEBAR_EDIT', 'image', pictures[0]);
      } else if (pictures.length) bus.emit('TITLEBAR_EDIT', 'images', pictures);
      else bus.emit('TITLEBAR_EDIT', 'none');
      return { rotate: true, resize: true, border: true };
    }
    if (type === 'dimension') {
      if (nodes.length === 1) {
        const dimension = this.floor.dimensions.find((d) => d.id === ids[0]) as Dimension | undefined;
        if (dimension) bus.emit('TITLEBAR_EDIT', 'dimension', dimension);
        return off;
      }
      return { ...off, border: true };
    }
    return off;
  }
}

function setSelectedLook(node: Konva.Node, selected: boolean): void {
  if (node instanceof DimensionShape) {
    if (selected) node.select();
    else node.unselect();
  } else {
    node.opacity(selected ? 0.5 : 1);
  }
}
